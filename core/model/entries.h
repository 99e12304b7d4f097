#pragma once
// Entry records and the two data file readers.

#include "core/model/numbers.h"
#include "core/model/shared_text.h"
#include "core/sys/source_file.h"
#include "core/xml/xml_tree.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

enum class EntryStatus { New, Normal, Conflict };

struct HullOverride;
struct CompOverride;

// "new", "normal", "conflict"
const char* status_name(EntryStatus s);

struct HullEntry {
    SharedText filepath;      // source folder joined with the file name, as passed to the reader
    SharedText filename;      // last component of filepath; both shared by the entries of a file
    std::string label_extra;  // the ship's description
    XmlElement elem;                          // the DisplaySize element
    std::shared_ptr<const XmlDocument> tree;  // the file's document, shared by its entries
    std::shared_ptr<SourceFile> source;       // the file as read, shared by its entries; null when not read from a file
    Whole original = 0;
    std::optional<Whole> new_value;
    bool manual = false;
    EntryStatus status = EntryStatus::New;
    // The settings file's record for this entry, as read, when matching found
    // it in conflict; a save writes it again while the entry is in conflict
    // without a new value, so undecided saved work is not lost.
    std::shared_ptr<const HullOverride> conflict_record;

    // "{shortened file name} / {label_extra}": made when shown, not kept,
    // since a large folder holds many entries and shows few at a time.
    std::string label() const;
};

struct ComponentEntry {
    SharedText filepath;
    SharedText filename;
    Whole component_id = -1;
    std::string component_name;
    XmlElement x_elem;  // X inside BodyScaling, or none
    XmlElement y_elem;  // Y inside BodyScaling, or none
    std::shared_ptr<const XmlDocument> tree;
    std::shared_ptr<SourceFile> source;
    std::optional<double> x_orig;
    std::optional<double> y_orig;
    std::optional<double> x_new;
    std::optional<double> y_new;
    bool manual = false;
    EntryStatus status = EntryStatus::New;
    // As for ship hulls: kept while in conflict without an X or Y new value.
    std::shared_ptr<const CompOverride> conflict_record;

    // "{shortened file name} / {component_name}", made when shown.
    std::string label() const;
};

using HullList = std::vector<HullEntry>;
using ComponentList = std::vector<ComponentEntry>;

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
// resolved once for all its files (see read_source_file).
HullList parse_shiphull_file(const std::string& filepath, std::string* problem = nullptr,
                             XmlBufferParser* parser = nullptr, const ResolvedFolder* folder = nullptr);
ComponentList parse_componentdef_file(const std::string& filepath, std::string* problem = nullptr,
                                      XmlBufferParser* parser = nullptr, const ResolvedFolder* folder = nullptr);

// The same over text already in memory (bytes as read from the file).
HullList parse_shiphull_bytes(const std::string& filepath, std::string_view bytes,
                              std::string* problem = nullptr);
ComponentList parse_componentdef_bytes(const std::string& filepath, std::string_view bytes,
                                       std::string* problem = nullptr);

// Every "ComponentDefinitions_" replaced by "Comp.Def._".
std::string shorten_filename(std::string_view fname);

// Trimmed element text; empty for no element or an element without text.
std::string txte(XmlElement elem);

// The comment name that follows "<ComponentId>{cid}</ComponentId>" first in
// the raw file text, trimmed; empty when there is none.
std::string comment_name(std::string_view raw, Whole cid);

// Last path component by the platform's rules: after the last "/", on
// Windows also after the last "\\" (elsewhere a backslash is part of a name).
std::string base_name(std::string_view path);

} // namespace tolvex
