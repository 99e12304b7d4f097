#pragma once
// Bulk apply: one new value, or a new X and Y, set by hand on many entries
// at once; the reading of the bulk fields and the status text.

#include "core/model/entries.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvex {

inline constexpr const char* BULK_WHOLE_NUMBER = "Please enter a whole number.";
inline constexpr const char* BULK_NEED_X_OR_Y = "Please provide at least X or Y.";
// The error box when memory runs out in the bulk apply.
inline constexpr const char* BULK_OUT_OF_MEMORY = "Not enough memory to apply to the matches; nothing was changed.";

// What the bulk fields gave: the values, or the box to show instead.
struct BulkInput {
    enum class Box { None, Error, Note };
    Box box = Box::None;
    std::string title;  // of the box
    std::string text;
    std::optional<Whole> hull;  // ship hull value
    std::optional<double> x;    // component values; absent when left empty
    std::optional<double> y;
    bool ok() const { return box == Box::None; }
};

// The ship hull field: whole-number text (trimmed, optional sign, digits; a
// value below 1 becomes 1). Any other text gives the error
// "Please enter a whole number.".
BulkInput read_bulk_hull(std::string_view text);

// The X and Y fields: each trimmed, "," read as "."; a non-empty text must be
// a finite decimal number and is rounded to two places. X is checked first
// ("Invalid X value: {text}"), then Y ("Invalid Y value: {text}"); both
// empty gives the note "Please provide at least X or Y.".
BulkInput read_bulk_comp(std::string_view x_text, std::string_view y_text);

// Sets `value` as the new value of every entry at `indexes`, marks it as set
// by hand with the status normal. Indexes outside the list are skipped; the
// result counts the entries changed.
std::size_t bulk_apply_hulls(HullList& hulls, std::span<const int> indexes, Whole value);

// The same for components: X and Y each only when given; with neither, the
// entries are still marked as set by hand and normal.
std::size_t bulk_apply_comps(ComponentList& comps, std::span<const int> indexes,
                             std::optional<double> x, std::optional<double> y);

// "{count} entries changed."
std::string bulk_status(std::size_t count);

} // namespace tolvex
