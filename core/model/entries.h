#pragma once
// Entry records.

#include "core/model/entry_file.h"
#include "core/model/numbers.h"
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

// What an entry has of its file: one pointer to the record that the
// entries of the file share.
struct EntryOfFile {
    std::shared_ptr<EntryFile> file;  // null for an entry made without one

    // Source folder joined with the file name, as passed to the reader; empty without a file.
    const std::string& filepath() const;
    // The last component of filepath(); empty without a file.
    std::string_view filename() const { return file ? file->name() : std::string_view(); }
    // The file's document; null without one.
    const XmlDocument* tree() const { return file ? file->document() : nullptr; }
    // The file as read; null when not read from a file.
    SourceFile* source() const { return file ? file->source() : nullptr; }
};

struct HullEntry : EntryOfFile {
    std::string label_extra;  // the ship's description
    XmlElement elem;          // the DisplaySize element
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

struct ComponentEntry : EntryOfFile {
    Whole component_id = -1;
    std::string component_name;
    XmlElement x_elem;  // X inside BodyScaling, or none
    XmlElement y_elem;  // Y inside BodyScaling, or none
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
