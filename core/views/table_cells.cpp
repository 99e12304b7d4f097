#include "core/views/table_cells.h"

#include "core/views/row_tags.h"

namespace tolvex {

namespace {

template <typename T>
std::string number_or_absent(const std::optional<T>& v)
{
    return v ? number_text(*v) : std::string(ABSENT_TEXT);
}

} // namespace

std::string hull_cell_text(const HullEntry& e, int column)
{
    switch (column) {
    case 0:
        return e.label();
    case 1:
        return number_text(e.original);
    case 2:
        return number_or_absent(e.new_value);
    case 3:
        return status_lbl_txt(e.status);
    default:
        return {};
    }
}

std::string comp_cell_text(const ComponentEntry& e, int column)
{
    switch (column) {
    case 0:
        return e.label();
    case 1:
        return number_or_absent(e.x_orig);
    case 2:
        return number_or_absent(e.y_orig);
    case 3:
        return number_or_absent(e.x_new);
    case 4:
        return number_or_absent(e.y_new);
    case 5:
        return status_lbl_txt(e.status);
    default:
        return {};
    }
}

} // namespace tolvex
