#pragma once
// What a detail panel shows of one entry, for either kind: its label, its
// originals, the texts of its value fields and its size preview, and the
// preview of what the user is typing.

#include "core/model/entries.h"
#include "core/views/size_preview.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolvex {

// The two lists and their tables: ship hulls and components.
enum class EntryKind : unsigned char { Hull, Comp };

struct EntryDetail {
    std::string label;
    // Number texts, "–" for an absent value: the original of a ship hull,
    // the X and the Y original of a component.
    std::vector<std::string> originals;
    // The value fields, in the same order: the new value where there is
    // one, else the original (empty when both are absent).
    std::vector<std::string> fields;
    // The size preview of the stored values (a ship hull without a new
    // value shows its original as the new one).
    PreviewDrawing drawing;
};

EntryDetail entry_detail(const HullEntry& e);
EntryDetail entry_detail(const ComponentEntry& e);

// The size preview of typed field texts (one for a ship hull, X and Y for a
// component). A ship hull field that holds no whole number gives nothing:
// the drawing stays as it was. A component field that holds no number
// stands for the stored new value.
std::optional<PreviewDrawing> typed_drawing(const HullEntry& e, std::span<const std::string> texts);
std::optional<PreviewDrawing> typed_drawing(const ComponentEntry& e, std::span<const std::string> texts);

} // namespace tolvex
