/*
 * Reads the bulk fields into a BulkInput that holds either parsed values or the box to show. It
 * also applies the values to the entries at given indexes and words the count these return.
 * Applying marks each entry as set by hand with the status normal.
 */
#include "core/model/bulk_apply.h"

#include "core/model/numbers.h"

#include <algorithm>

namespace tolvex {

namespace {

// A box result carries no values, so ok() is false.
BulkInput box(BulkInput::Box kind, const char* title, std::string text)
{
    BulkInput in;
    in.box = kind;
    in.title = title;
    in.text = std::move(text);
    return in;
}

// The field's text as it is read and named in the error text.
std::string field_text(std::string_view s)
{
    // The error names this form of the text, e.g. " 1,5x " shows as "1.5x".
    std::string out(trim(s));
    std::replace(out.begin(), out.end(), ',', '.');
    return out;
}

// Negative indexes are rejected before the cast, which would otherwise turn them into huge sizes.
bool inside(int index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

} // namespace

BulkInput read_bulk_hull(std::string_view text)
{
    const std::optional<Whole> value = whole_number_text(text);
    if (!value)
        return box(BulkInput::Box::Error, "Error", BULK_WHOLE_NUMBER);
    BulkInput in;
    in.hull = value;
    return in;
}

BulkInput read_bulk_comp(std::string_view x_text, std::string_view y_text)
{
    const std::string x = field_text(x_text);
    const std::string y = field_text(y_text);
    BulkInput in;
    // An empty field means no value; X is checked first, so a bad X is reported even when Y is bad
    // too.
    if (!x.empty()) {
        const DecimalInput v = decimal_text(x);
        if (!v.value)
            return box(BulkInput::Box::Error, "Error", "Invalid X value: " + x);
        in.x = v.value;
    }
    if (!y.empty()) {
        const DecimalInput v = decimal_text(y);
        if (!v.value)
            return box(BulkInput::Box::Error, "Error", "Invalid Y value: " + y);
        in.y = v.value;
    }
    // Both empty is a note, not an error, since nothing is wrong with either text.
    if (x.empty() && y.empty())
        return box(BulkInput::Box::Note, "Note", BULK_NEED_X_OR_Y);
    return in;
}

std::size_t bulk_apply_hulls(HullList& hulls, std::span<const int> indexes, Whole value)
{
    std::size_t count = 0;
    // An index listed twice is applied and counted twice.
    for (int i : indexes) {
        if (!inside(i, hulls.size()))
            continue;
        HullEntry& e = hulls[static_cast<std::size_t>(i)];
        e.new_value = value;
        e.manual = true;
        e.status = EntryStatus::Normal;
        ++count;
    }
    return count;
}

std::size_t bulk_apply_comps(ComponentList& comps, std::span<const int> indexes,
                             std::optional<double> x, std::optional<double> y)
{
    std::size_t count = 0;
    for (int i : indexes) {
        if (!inside(i, comps.size()))
            continue;
        ComponentEntry& e = comps[static_cast<std::size_t>(i)];
        // A field left empty keeps the entry's current new value.
        if (x)
            e.x_new = x;
        if (y)
            e.y_new = y;
        e.manual = true;
        e.status = EntryStatus::Normal;
        ++count;
    }
    return count;
}

std::string bulk_status(std::size_t count)
{
    return std::to_string(count) + " entries changed.";
}

} // namespace tolvex
