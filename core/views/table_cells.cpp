#include "core/views/table_cells.h"

#include "core/views/row_tags.h"

namespace tolvex {

namespace {

template <typename T>
std::string number_or_absent(const std::optional<T>& v)
{
    return v ? number_text(*v) : std::string(ABSENT_TEXT);
}

// Number texts ("-1.5e+20", "nan") and the dash are lower case already.
template <typename T>
void number_cell(T v, SearchIndex::CellWriter& out)
{
    out.folded_cell(NUMBER_TEXT_MAX, [v](char* at) { return number_text(v, at); });
}

template <typename T>
void number_or_absent_cell(const std::optional<T>& v, SearchIndex::CellWriter& out)
{
    if (v)
        number_cell(*v, out);
    else
        out.folded_cell(ABSENT_TEXT);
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
        return std::string(status_lbl_txt(e.status));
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
        return std::string(status_lbl_txt(e.status));
    default:
        return {};
    }
}

void SearchRowWriter::label(std::string_view filename, std::string_view shown, SearchIndex::CellWriter& out)
{
    // The same text as the entries' label(): "{shortened file name} / {shown}".
    if (filename != filename_) {
        filename_ = filename;
        head_ = shorten_filename(filename_);
        head_ += " / ";
    }
    out.cell(head_, shown);
}

void SearchRowWriter::write(const HullEntry& e, SearchIndex::CellWriter& out)
{
    label(e.filename(), e.label_extra, out);
    number_cell(e.original, out);
    number_or_absent_cell(e.new_value, out);
    out.folded_cell(status_lbl_txt(e.status));
}

void SearchRowWriter::write(const ComponentEntry& e, SearchIndex::CellWriter& out)
{
    label(e.filename(), e.component_name, out);
    number_or_absent_cell(e.x_orig, out);
    number_or_absent_cell(e.y_orig, out);
    number_or_absent_cell(e.x_new, out);
    number_or_absent_cell(e.y_new, out);
    out.folded_cell(status_lbl_txt(e.status));
}

} // namespace tolvex
