#pragma once
// Cell texts of the two entry tables, as the tables show them and the search
// reads them: label, number texts of the values ("–" for an absent value)
// and the status text.

#include "core/model/entries.h"
#include "core/views/search_match.h"

#include <string>

namespace tolvex {

// Columns: label, orig, neu, status.
inline constexpr int HULL_COLUMN_COUNT = 4;
// Columns: label, x_orig, y_orig, x_neu, y_neu, status.
inline constexpr int COMP_COLUMN_COUNT = 6;

// Shown for an absent value: the en dash.
inline constexpr const char* ABSENT_TEXT = "\u2013";

// UTF-8 text of one cell; empty for a column outside the table.
std::string hull_cell_text(const HullEntry& e, int column);
std::string comp_cell_text(const ComponentEntry& e, int column);

// Writes whole rows into a search index: the same cells as the two
// functions above, without making a string for each. The head of a label
// (the shortened file name and " / ") is made once for the rows of one file.
class SearchRowWriter {
public:
    void write(const HullEntry& e, SearchIndex::CellWriter& out);
    void write(const ComponentEntry& e, SearchIndex::CellWriter& out);

private:
    void label(std::string_view filename, std::string_view shown, SearchIndex::CellWriter& out);

    std::string filename_;  // the file name of the last label
    std::string head_;      // its head
};

} // namespace tolvex
