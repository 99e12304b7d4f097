// The search rule: trimmed, lower-cased term inside one lower-cased cell,
// and the index that keeps the folded cells of a table's rows.

#include "core/views/search_match.h"
#include "core/views/table_cells.h"
#include "tests/support/entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tolvex {
namespace {

// One row's cells, searched through an index of that single row.
bool matches(const std::vector<std::string>& cells, const char* typed)
{
    SearchIndex index([&cells](std::size_t, SearchIndex::CellWriter& out) {
        for (const std::string& cell : cells)
            out.cell(cell);
    });
    index.reset(1);
    const std::vector<int> rows = {0};
    return !index.split(search_term(typed), rows).matches.empty();
}

TEST(SearchMatch, TermMatchesPieceOfOneShownCell)
{
    struct Case {
        std::vector<std::string> cells;
        const char* term;
        bool match;
    };
    const std::vector<std::string> frigate = {"ShipHulls_Test.xml / Frigate", "12", "\u2013", "new"};
    const Case cases[] = {
        {frigate, "frig", true},
        {frigate, "FRIG", true},
        {frigate, " frig ", true},
        {frigate, "\tFrIgAtE\n", true},
        {frigate, "new", true},          // the status cell
        {frigate, "\u2013", true},       // an absent new value
        {frigate, "12", true},
        {frigate, "xml / f", true},
        {frigate, "cruiser", false},
        {frigate, "   ", false},         // blanks only: no search
        {frigate, "", false},
        {{"Comp.Def._W.xml / Newton Beam", "0.75", "1.0", "0.12", "\u2013", ""}, "NEW", true},
        {{"Comp.Def._W.xml / Rack", "112", "1.0", "0.5", "0.5", ""}, "12", true},
        {{"Comp.Def._W.xml / Rack", "2.25", "1.0", "0.12", "0.5", ""}, "12", true},
        {{"Comp.Def._W.xml / Rack", "2.25", "1.0", "0.5", "0.5", "conflict"}, "conflict", true},
        {{"Comp.Def._W.xml / Rack", "2.25", "1.0", "0.5", "0.5", ""}, "new", false},
        // A term never runs across two cells.
        {{"ab", "cd"}, "bc", false},
        // Full Unicode lower-casing of term and cells alike.
        {{"İzmir"}, "İZMIR", true},
        {{"İzmir"}, "İZMİR", false},     // the second "İ" lowers to "i̇", the cell has a plain "i"
        {{"İzmir"}, "i\u0307zmir", true},
        {{"izmir"}, "İzmir", false},     // "İ" lowers to "i" with a dot above
        {{"GROẞ"}, "groß", true},
        {{"groß"}, "GROẞ", true},
        {{"Σπαθί"}, "σπα", true},
        {{"ÄRGER"}, "ärg", true},
        {{"MK\u2013II"}, "mk\u2013ii", true},  // punctuation keeps its letters' neighbours lowered
        {{"ShipHulls_A.xml / Frigate \u00B7 WARDEN 7"}, "frigate \u00B7 warden", true},  // middle dot
        {{"\u00B5M \u00AA \u00BA \u00A7"}, "\u00B5m \u00AA \u00BA \u00A7", true},  // signs and lower-case letters stay
        {{"\u00B7\u00C4"}, "\u00B7\u00E4", true},  // a letter after the dot is still lowered
        {{"Deck \u216B"}, "\u217B", true},     // Roman numeral twelve has a small form
        // Long ASCII runs are lowered eight bytes at a time: the neighbours of
        // 'A' and 'Z' stay, and a letter after the run is lowered as before.
        {{"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[`az{~"}, "@abcdefghijklmnopqrstuvwxyz[`az{~", true},
        {{"@[@[@[@[@[@[@["}, "`{", false},
        {{"FRIGATEWARDEN\u00C4RGER"}, "frigatewarden\u00E4rger", true},
        // The last bytes of a cell are lowered as one word too, and only they.
        {{"@[", "Z"}, "`{", false},
        {{"@[", "Z"}, "z", true},
        {{"AB", "CD"}, "ab", true},
        {{"AB", "CD"}, "cd", true},
        {{"AB\u00B7CD", "X"}, "ab\u00B7cd", true},
        {{std::string("A\0B", 3)}, "a\uFFFDb", true},  // a NUL in a cell
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches(c.cells, c.term), c.match) << c.cells[0] << " / term '" << c.term << "'";
}

TEST(SearchMatch, TermIsTrimmedAndLowered)
{
    EXPECT_EQ(search_term("  Frig  "), "frig");
    EXPECT_EQ(search_term("\u00a0ẞ\u3000"), "ß");  // Unicode blanks count as white space
    EXPECT_EQ(search_term(" \t "), "");
    EXPECT_EQ(fold_text(std::string_view("A\0B", 3)), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(fold_text(std::string_view("ABCDEFGHIJ\0KLMNOPQRS", 20)), "abcdefghij\xEF\xBF\xBD" "klmnopqrs");
}

class TableIndex : public ::testing::Test {
protected:
    std::vector<std::vector<std::string>> table = {{"Alpha", "1"}, {"Beta", "2"}, {"Gamma", "3"}};
    int reads = 0;
    SearchIndex index{[this](std::size_t row, SearchIndex::CellWriter& out) {
        for (const std::string& cell : table[row]) {
            out.cell(cell);
            ++reads;
        }
    }};

    std::vector<int> all_rows() const
    {
        std::vector<int> rows(table.size());
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    std::vector<int> find(const char* term) { return index.split(search_term(term), all_rows()).matches; }
};

TEST_F(TableIndex, SplitKeepsTheGivenOrderAndSkipsRowsOutsideTheTable)
{
    index.reset(table.size());
    const std::vector<int> rows = {2, 0, 7, -1, 1};
    const SearchIndex::Split parts = index.split("a", rows);
    EXPECT_EQ(parts.matches, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(parts.others, (std::vector<int>{7, -1}));
    EXPECT_TRUE(index.split("", rows).matches.empty());
    EXPECT_EQ(index.split("", rows).others, rows);
}

TEST_F(TableIndex, RowsAreReadOnceAndAgainOnlyAfterTheyChanged)
{
    index.reset(table.size());
    EXPECT_EQ(find("beta"), (std::vector<int>{1}));
    EXPECT_EQ(reads, 6);
    EXPECT_EQ(find("gam"), (std::vector<int>{2}));
    EXPECT_EQ(reads, 6);  // nothing read again

    table[1] = {"Delta", "2"};
    table[2] = {"Beta", "3"};
    index.invalidate(1, 1);
    EXPECT_EQ(find("delta"), (std::vector<int>{1}));
    EXPECT_EQ(reads, 8);
    index.invalidate(2, 99);  // beyond the table: only up to its end
    EXPECT_EQ(find("beta"), (std::vector<int>{2}));

    table.push_back({"Epsilon", "4"});
    index.reset(table.size());
    EXPECT_EQ(find("EPS"), (std::vector<int>{3}));
}

TEST(TableCells, CellsAsTheTablesShowThem)
{
    HullEntry h;
    h.file = test::file_named("ShipHulls_A.xml");
    h.label_extra = "Corvette";
    h.original = 36;
    h.status = EntryStatus::Conflict;
    EXPECT_EQ(hull_cell_text(h, 0), "ShipHulls_A.xml / Corvette");
    EXPECT_EQ(hull_cell_text(h, 1), "36");
    EXPECT_EQ(hull_cell_text(h, 2), "\u2013");
    EXPECT_EQ(hull_cell_text(h, 3), "conflict");
    h.new_value = 0;
    h.status = EntryStatus::Normal;
    EXPECT_EQ(hull_cell_text(h, 2), "0");
    EXPECT_EQ(hull_cell_text(h, 3), "");
    EXPECT_EQ(hull_cell_text(h, 4), "");

    ComponentEntry c;
    c.file = test::file_named("ComponentDefinitions_W.xml");
    c.component_name = "Rack";
    c.x_orig = 2.25;
    c.y_new = 0.0;
    const std::string expected[] = {"Comp.Def._W.xml / Rack", "2.25", "\u2013", "\u2013", "0.0", "new"};
    for (int col = 0; col < COMP_COLUMN_COUNT; ++col)
        EXPECT_EQ(comp_cell_text(c, col), expected[col]) << col;
}

// What the search reads of a row: each shown cell folded, followed by a NUL.
template <typename Entry>
std::string folded_cells(const Entry& e, std::string (*cell)(const Entry&, int), int columns)
{
    std::string out;
    for (int column = 0; column < columns; ++column)
        out += fold_text(cell(e, column)) + '\0';
    return out;
}

// The row writer gives the search the cells the tables show, without
// making them: rows of one file after another (the label head made once per
// file), file names and labels that need full lowering or hold bytes that
// are no UTF-8, and numbers of every form.
TEST(TableCells, SearchReadsTheShownCellsFolded)
{
    using test::comp;
    using test::hull;
    const std::vector<HullEntry> hulls = {
        hull({.file = "ShipHulls_A.xml", .label = "Corvette", .original = 36}),
        hull({.file = "ShipHulls_A.xml", .label = "WARDEN \u00B7 7", .original = 1, .new_value = 5,
              .status = EntryStatus::Normal}),
        hull({.file = "ShipHulls_\u0130.xml", .label = "Frigate", .original = 120, .new_value = 60,
              .status = EntryStatus::Conflict}),
        hull({.file = "ShipHulls_A.xml", .label = "GRO\u1E9E", .original = -3, .new_value = 0}),
        hull({.file = "ShipHulls_\xE9.XML", .label = "\x80Lancer", .original = 9223372036854775807,
              .status = EntryStatus::Normal}),
        hull({.file = "", .label = ""}),
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<ComponentEntry> comps = {
        comp({.file = "ComponentDefinitions_W.xml", .name = "Ion Cannon", .x = 2.25, .x_new = 0.0, .y_new = -1.5,
              .status = EntryStatus::Conflict}),
        comp({.file = "ComponentDefinitions_W.xml", .name = "BEAM \u216B", .x = std::nan(""), .y = inf,
              .x_new = 1e20, .y_new = 1e-5}),
        comp({.file = "ComponentDefinitions_ComponentDefinitions_X.xml", .name = "Rack", .x = -0.0,
              .y = 123456789012345678.0, .x_new = 0.0001, .y_new = -inf, .status = EntryStatus::Normal}),
        comp({.file = "COMPONENTDEFINITIONS_W.XML", .name = "\u00C4rger", .x = 0.75, .y = 1.0}),
        comp({.file = "ComponentDefinitions_W.xml", .name = "Mk\u2013II", .x = 1.0 / 3.0, .y = 112.5,
              .x_new = 5e-324, .y_new = 1.7976931348623157e308, .status = EntryStatus::Normal}),
    };
    SearchRowWriter writer;
    SearchIndex hull_index([&](std::size_t row, SearchIndex::CellWriter& out) { writer.write(hulls[row], out); });
    hull_index.reset(hulls.size());
    for (std::size_t row = 0; row < hulls.size(); ++row)
        EXPECT_EQ(hull_index.text(row), folded_cells(hulls[row], hull_cell_text, HULL_COLUMN_COUNT)) << row;
    SearchIndex comp_index([&](std::size_t row, SearchIndex::CellWriter& out) { writer.write(comps[row], out); });
    comp_index.reset(comps.size());
    for (std::size_t row = 0; row < comps.size(); ++row)
        EXPECT_EQ(comp_index.text(row), folded_cells(comps[row], comp_cell_text, COMP_COLUMN_COUNT)) << row;
}

TEST_F(TableIndex, RowsChangedAgainAndAgainKeepTheirOwnText)
{
    // Long cells, so that the texts left behind by rows read again pass the
    // point where the index moves the rows' texts together, several times.
    const std::string filler(2000, 'x');
    table.clear();
    for (int row = 0; row < 50; ++row)
        table.push_back({"Row" + std::to_string(row) + "gen0" + filler, "0"});
    index.reset(table.size());
    EXPECT_EQ(find("row7gen0").size(), 1u);
    for (int gen = 1; gen <= 40; ++gen) {
        for (std::size_t row = 0; row < table.size(); row += 3) {
            table[row][0] = "Row" + std::to_string(row) + "gen" + std::to_string(gen) + filler;
            index.invalidate(row, row);
        }
        EXPECT_EQ(find(("row3gen" + std::to_string(gen) + "x").c_str()), (std::vector<int>{3}));
    }
    for (std::size_t row = 0; row < table.size(); ++row) {
        const std::string own = "row" + std::to_string(row) + (row % 3 == 0 ? "gen40x" : "gen0x");
        EXPECT_EQ(find(own.c_str()), (std::vector<int>{static_cast<int>(row)})) << own;
    }
    EXPECT_TRUE(find("gen39").empty());
}

} // namespace
} // namespace tolvex
