#pragma once
// The two data file readers: ship hull files and component definition files.

#include "core/model/entries.h"
#include "core/xml/xml_tree.h"

#include <functional>
#include <string>
#include <string_view>

namespace tolvex {

// Why a file that memory ran out for gave no entries.
inline constexpr const char* NOT_ENOUGH_MEMORY = "not enough memory";

// Readers: never fail, never report; a damaged file gives fewer entries or none.
// A file is read in the encoding of its byte-order mark or its declaration
// where that is one of detect_encoding's, else as UTF-8.
// When `problem` is given, it is set to why the file gave no entries at all
// because it could not be read, is not well-formed ("not well-formed
// (invalid token) at line 3, column 5") or memory ran out while it was read
// (NOT_ENOUGH_MEMORY), or to why its entries may not hold its text exactly
// ("bytes that are not UTF-8 were replaced by U+FFFD"), and left empty
// otherwise. The entries returned are the same either way.
// `parser`, when given, reads the file; one parser reused from file to file
// allocates its buffer once. `folder`, when given, is the file's folder
// resolved once for all its files (see read_source_file). `room`, when
// given, is asked once the file is parsed, with the most entries it may
// give, for a list whose memory its entries are written into (what the
// list holds is dropped; it is grown when it has less room), so that a list
// handed on from file to file is allocated and first touched once.
template <typename List>
using EntryRoom = std::function<List(std::size_t entries)>;
HullList parse_shiphull_file(const std::string& filepath, std::string* problem = nullptr,
                             XmlBufferParser* parser = nullptr, const ResolvedFolder* folder = nullptr,
                             const EntryRoom<HullList>& room = {});
ComponentList parse_componentdef_file(const std::string& filepath, std::string* problem = nullptr,
                                      XmlBufferParser* parser = nullptr, const ResolvedFolder* folder = nullptr,
                                      const EntryRoom<ComponentList>& room = {});

// The same over text already in memory (bytes as read from the file).
HullList parse_shiphull_bytes(const std::string& filepath, std::string_view bytes,
                              std::string* problem = nullptr);
ComponentList parse_componentdef_bytes(const std::string& filepath, std::string_view bytes,
                                       std::string* problem = nullptr);

} // namespace tolvex
