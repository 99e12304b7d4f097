/*
 * Gives the text the detail fields show for an entry and applies typed texts back to it. Each
 * apply either refuses with an error text, leaving the entry unchanged, or changes the entry and
 * returns a status line. typed_decimal reads a field the same way but without rounding, for the
 * preview.
 */
#include "core/model/detail_edit.h"

#include <algorithm>
#include <cmath>

namespace tolvex {

namespace {

// Trimmed, every "," replaced by ".".
std::string field_number_text(std::string_view text)
{
    std::string out(trim(text));
    std::replace(out.begin(), out.end(), ',', '.');
    return out;
}

} // namespace

std::string number_text_or_dash(std::optional<double> v)
{
    return v ? number_text(*v) : std::string("–");
}

std::string hull_field_text(const HullEntry& e)
{
    // Falls back to original, which a hull entry always has.
    return number_text(e.new_value.value_or(e.original));
}

std::string comp_field_text(std::optional<double> orig, std::optional<double> new_val)
{
    const std::optional<double> shown = new_val ? new_val : orig;
    return shown ? number_text(*shown) : std::string();
}

EditResult apply_hull_text(HullEntry& e, std::string_view text)
{
    EditResult result;
    const std::optional<Whole> value = whole_number_text(text);
    if (!value) {
        // Refused before anything is touched.
        result.error = "Please enter a whole number.";
        return result;
    }
    // The text first: when memory runs out for it, the entry is as it was.
    result.status = "Set: " + e.label() + " → " + number_text(*value);
    e.new_value = *value;
    e.manual = true;
    e.status = EntryStatus::Normal;
    result.applied = true;
    return result;
}

EditResult apply_comp_texts(ComponentEntry& e, std::string_view x_text, std::string_view y_text)
{
    EditResult result;
    // A valid result without a value stands for an empty text, which keeps the entry's current X.
    const DecimalInput x = decimal_text(x_text);
    if (!x.valid()) {
        result.error = "Invalid X value: " + field_number_text(x_text);
        return result;
    }
    const DecimalInput y = decimal_text(y_text);
    if (!y.valid()) {
        result.error = "Invalid Y value: " + field_number_text(y_text);
        return result;
    }
    // E.g. X typed "2,5" and Y empty: X becomes 2.5 and Y keeps its current new value.
    const std::optional<double> x_new = x.value ? x.value : e.x_new;
    const std::optional<double> y_new = y.value ? y.value : e.y_new;
    // The text first: when memory runs out for it, the entry is as it was.
    result.status = e.label() + ": X=" + number_text_or_dash(x_new) + "  Y=" + number_text_or_dash(y_new);
    e.x_new = x_new;
    e.y_new = y_new;
    e.manual = true;
    e.status = EntryStatus::Normal;
    result.applied = true;
    return result;
}

std::optional<double> typed_decimal(std::string_view text)
{
    const std::string t = field_number_text(text);
    const std::optional<double> v = parse_decimal_number(t);
    // Rejects infinities and NaN that the parse may accept.
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

} // namespace tolvex
