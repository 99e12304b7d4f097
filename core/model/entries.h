#pragma once
// Entry records.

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

// Every "ComponentDefinitions_" replaced by "Comp.Def._".
std::string shorten_filename(std::string_view fname);

// Trimmed element text; empty for no element or an element without text.
std::string txte(XmlElement elem);

} // namespace tolvex
