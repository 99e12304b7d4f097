#pragma once
// Entry records as a test writes them: the fields it names, the defaults of a
// fresh entry for the rest, e.g.
//   hull({.file = "H.xml", .original = 15, .new_value = 9, .manual = true})
//   comp({.name = "Laser", .x = 0.75, .y = 1.0})

#include "core/model/entries.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex::test {

// The record of a file that an entry made by hand came from: its path (a
// bare name for most tests), no document, not read from disk.
inline std::shared_ptr<EntryFile> file_named(std::string_view path)
{
    return std::make_shared<EntryFile>(path, std::nullopt);
}

// Every field has an initializer, also the empty ones: the compiler then
// lets a test leave it out without a warning.
struct HullFields {
    std::string file = "ShipHulls.xml";
    std::string label{};  // the ship's description
    Whole original = 0;
    std::optional<Whole> new_value{};
    bool manual = false;
    EntryStatus status = EntryStatus::New;
};

struct CompFields {
    std::string file = "ComponentDefinitions.xml";
    Whole id = -1;
    std::string name{};
    std::optional<double> x{};  // the values read from the file
    std::optional<double> y{};
    std::optional<double> x_new{};
    std::optional<double> y_new{};
    bool manual = false;
    EntryStatus status = EntryStatus::New;
};

inline HullEntry hull(const HullFields& f)
{
    HullEntry e;
    e.file = file_named(f.file);
    e.label_extra = f.label;
    e.original = f.original;
    e.new_value = f.new_value;
    e.manual = f.manual;
    e.status = f.status;
    return e;
}

inline ComponentEntry comp(const CompFields& f)
{
    ComponentEntry e;
    e.file = file_named(f.file);
    e.component_id = f.id;
    e.component_name = f.name;
    e.x_orig = f.x;
    e.y_orig = f.y;
    e.x_new = f.x_new;
    e.y_new = f.y_new;
    e.manual = f.manual;
    e.status = f.status;
    return e;
}

} // namespace tolvex::test
