#pragma once
// Writing the modified data files: one file per group of entries that share a
// source file, ship hull files first, each written atomically.

#include "core/entries.h"
#include "core/xml/xml_writer.h"

#include <string>
#include <vector>

namespace tolvex {

struct SaveResult {
    int saved = 0;                       // files written
    std::vector<std::string> failures;   // "{file name}: {error text}"
    bool folder_failed = false;          // the target folder could not be created; nothing written
    std::string folder_error;            // description of that failure
};

SaveResult save_files(const HullList& hulls, const ComponentList& comps, const std::string& dst,
                      std::string_view line_end = PLATFORM_LINE_END);

} // namespace tolvex
