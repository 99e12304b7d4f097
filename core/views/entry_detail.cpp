/*
 * Fills a detail panel for a ship hull or a component from its stored values, and redraws the size
 * preview from texts the user is typing. The typed drawings read their fields through one helper,
 * so a span shorter than expected reads as empty texts rather than past its end.
 */
#include "core/views/entry_detail.h"

#include "core/model/detail_edit.h"

namespace tolvex {

namespace {

// The text of field `i`; empty when there are fewer.
std::string_view field(std::span<const std::string> texts, std::size_t i)
{
    return i < texts.size() ? std::string_view(texts[i]) : std::string_view();
}

} // namespace

EntryDetail entry_detail(const HullEntry& e)
{
    return {e.label(),
            {number_text(e.original)},
            {hull_field_text(e)},
            preview_hull(e.original, e.new_value.value_or(e.original))};
}

EntryDetail entry_detail(const ComponentEntry& e)
{
    return {e.label(),
            {number_text_or_dash(e.x_orig), number_text_or_dash(e.y_orig)},
            {comp_field_text(e.x_orig, e.x_new), comp_field_text(e.y_orig, e.y_new)},
            preview_comp(e.x_orig, e.y_orig, e.x_new, e.y_new)};
}

std::optional<PreviewDrawing> typed_drawing(const HullEntry& e, std::span<const std::string> texts)
{
    const std::optional<Whole> value = whole_number_text(field(texts, 0));
    if (!value)
        return std::nullopt;
    return preview_hull(e.original, value);
}

std::optional<PreviewDrawing> typed_drawing(const ComponentEntry& e, std::span<const std::string> texts)
{
    const std::optional<double> x = typed_decimal(field(texts, 0));
    const std::optional<double> y = typed_decimal(field(texts, 1));
    // Each coordinate falls back on its own. With only X typed, the stored new Y is used, and that
    // Y may itself be absent.
    return preview_comp(e.x_orig, e.y_orig, x ? x : e.x_new, y ? y : e.y_new);
}

} // namespace tolvex
