#pragma once
// Writes a document in the tool's output form: single-quoted declaration,
// " />" for empty elements, namespace declarations rebuilt on the root, no
// line break after the root's end tag.

#include "core/sys/platform.h"
#include "core/xml/xml_tree.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvex {

// Element texts to write in place of the texts held by the document, one
// pair per element of that document, in any order.
using TextOverrides = std::vector<std::pair<XmlElement, std::string>>;

std::string serialize_xml(const XmlDocument& doc, const TextOverrides& overrides = {},
                          std::string_view line_end = PLATFORM_LINE_END);

} // namespace tolvex
