#pragma once
// Editing one entry by hand: what the detail panel's value fields show for an
// entry, applying the typed texts to it, and reading a typed value for the
// live size preview.

#include "core/model/entries.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tolvex {

// The entry at a remembered index: nullptr when the index is absent or names
// no entry of the list (for example after an analysis gave a shorter list).
template <class List>
auto* entry_at(List& list, std::optional<int> index)
{
    using Entry = std::remove_reference_t<decltype(list[0])>;
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= list.size())
        return static_cast<Entry*>(nullptr);
    return &list[static_cast<std::size_t>(*index)];
}

// Outcome of an apply: either applied (entry changed, status line text) or
// refused (error box text, entry unchanged).
struct EditResult {
    bool applied = false;
    std::string error;   // text of the "Error" box when refused
    std::string status;  // status line when applied
};

// The error box when memory runs out in applying the fields.
inline constexpr const char* EDIT_OUT_OF_MEMORY = "Not enough memory to apply the value; nothing was changed.";

// Number text of a value, "–" when it is absent.
std::string number_text_or_dash(std::optional<double> v);

// Value field text: the new value when present, else the original.
std::string hull_field_text(const HullEntry& e);
// X or Y field text: the new value when present, else the original; empty
// when both are absent.
std::string comp_field_text(std::optional<double> orig, std::optional<double> new_val);

// Ship hull field: a whole number (trimmed, values below 1 become 1) sets
// new_value, manual and the status "normal". "Set: {label} → {value}";
// any other text is refused with "Please enter a whole number.".
EditResult apply_hull_text(HullEntry& e, std::string_view text);

// Component fields: each text trimmed, "," read as "."; an empty text leaves
// its value as it was, any other is a decimal number stored with two-place
// rounding. Both are checked before anything is stored: "Invalid X value:
// {X text}" first, then "Invalid Y value: {Y text}". Applied, the entry is
// set by hand with the status "normal" (also when both texts are empty):
// "{label}: X={x}  Y={y}", "–" for a value that is absent.
EditResult apply_comp_texts(ComponentEntry& e, std::string_view x_text, std::string_view y_text);

// A typed value as the live size preview reads it: trimmed, "," read as ".",
// a finite decimal number, not rounded. Nothing for an empty or other text.
std::optional<double> typed_decimal(std::string_view text);

} // namespace tolvex
