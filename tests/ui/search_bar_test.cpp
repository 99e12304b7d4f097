// The search bar over a ship hull and a component table: searching, marks,
// stepping, the filter, closing, table rebuilds and the bulk row's fields.
// A model tester watches the table model through every step.

#include "ui/search_bar.h"

#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/theme.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/entries.h"
#include "tests/support/test_app.h"
#include "tests/support/window_test_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <numeric>

namespace tolvex::test {
namespace {

using namespace theme;

// One recorded call of the apply callback that make_bar hands to the bar, with its arguments in
// the same order. The bulk tests read it to check which rows were handed on, and that hull mode
// fills only hull while component mode fills only x and/or y.
struct ApplyCall {
    SearchMode mode;
    std::vector<int> rows;
    std::optional<Whole> hull;
    std::optional<double> x;
    std::optional<double> y;
};

// Twelve ship hulls; the frigates are rows 2, 9 and 10.
HullList twelve_hulls()
{
    // The status follows i % 3: rows 0, 3, 6 and 9 are Conflict, rows 1, 4, 7 and 10 are New, and
    // rows 2, 5, 8 and 11 are Normal. The original value is 10 + i, so row 2 holds 12 and row 4
    // holds 14, which are the numbers the later "12" and "4" searches rely on.
    HullList list;
    const char* names[] = {"Corvette", "Probe", "Frigate", "Carrier", "Drone", "Tug",
                           "Barge", "Scout", "Cruiser", "Frigate Mk2", "FRIGATE Mk3", "Tender"};
    for (int i = 0; i < 12; ++i)
        list.push_back(hull({.file = "ShipHulls_T.xml", .label = names[i], .original = 10 + i,
                             .status = i % 3 == 0   ? EntryStatus::Conflict
                                       : i % 3 == 1 ? EntryStatus::New
                                                    : EntryStatus::Normal}));
    return list;
}

// Builds the row list 0 to n-1; for example, all_rows(3) is {0, 1, 2}. It serves as the expected
// shown rows when no filter hides anything.
std::vector<int> all_rows(int n)
{
    std::vector<int> rows(static_cast<std::size_t>(n));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// An entry tab in small: the bar's place above a main area with the table.
class BarFixture : public ::testing::Test {
protected:
    // Lays out the tab as a column: the main area takes the stretch, and the slot is inserted at
    // index 0 so it sits above it. The table lives in the main area and the bar is added to the
    // slot later by make_bar.
    void SetUp() override
    {
        prepare_test_app();
        auto* column = new QVBoxLayout(&tab);
        slot = new QWidget(&tab);
        auto* slot_layout = new QVBoxLayout(slot);
        slot_layout->setContentsMargins(0, 0, 0, 0);
        main = new QWidget(&tab);
        auto* main_layout = new QVBoxLayout(main);
        column->addWidget(main, 1);
        table = new EntryTableView(main);
        main_layout->addWidget(table);
        column->insertWidget(0, slot);  // slot first, like the entry tab
        // The slot stays hidden until open_bar shows it; the Escape test checks that the slot
        // becomes visible when the bar opens.
        slot->hide();
    }

    // The tester is attached before setModel and the first rebuild, so it checks every signal the
    // model sends from the start, and in Fatal mode any inconsistency aborts the test. The model
    // is rebuilt before the bar exists, so the bar starts over a filled table without having
    // searched anything.
    template <typename Model, typename List>
    void make_bar(List& list, SearchMode mode)
    {
        model = new Model(list, &tab);
        tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        table->setModel(model);
        model->rebuild();
        // Both callbacks capture the fixture. The first records each row the bar selects while
        // stepping, and the second records each bulk apply as an ApplyCall.
        bar = new SearchBar(
            slot, dialogs, table, mode, [this](int row) { selected.push_back(row); },
            [this](SearchMode m, const std::vector<int>& rows, std::optional<Whole> h, std::optional<double> x,
                   std::optional<double> y) { applied.push_back({m, rows, h, x, y}); });
        slot->layout()->addWidget(bar);
        tab.resize(900, 500);
    }

    QLineEdit* search_field() const { return bar_field(*bar, "searchField"); }
    // QLineEdit::setText emits textChanged, so the bar reacts as if the term had been typed. The
    // fresh-bar test blocks signals around setText to avoid exactly this.
    void type(const char* term) { search_field()->setText(QString::fromUtf8(term)); }
    void click(const char* button) const { bar_button(*bar, button)->click(); }
    QString info() const { return bar_info(*bar); }
    QString filter_style() const { return bar_button(*bar, "searchFilter")->styleSheet(); }
    bool hit(int row) const { return model->search_hit(row); }
    // Reads the search marks from the model in row order, which is not the bar's own result. In
    // filter mode the two differ: the bar still reports its hits while the model shows no marks.
    std::vector<int> hit_rows() const
    {
        std::vector<int> rows;
        for (int r = 0; r < model->rowCount(); ++r)
            if (hit(r))
                rows.push_back(r);
        return rows;
    }
    bool bulk_row_shown() const { return test::bulk_row_shown(*bar); }

    // The tab owns slot, main, table, model and bar through Qt parenting. The tester is declared
    // after the tab, so it is destroyed before the model it watches.
    QWidget tab;
    QWidget* slot = nullptr;
    QWidget* main = nullptr;
    EntryTableView* table = nullptr;
    EntryTableModel* model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    SearchBar* bar = nullptr;
    // Records every dialog the bar asks for instead of showing it, so tests can compare the kind,
    // title and text.
    FakeDialogs dialogs;
    std::vector<int> selected;
    std::vector<ApplyCall> applied;
};

class HullBar : public BarFixture {
protected:
    void SetUp() override
    {
        BarFixture::SetUp();
        hulls[5].new_value = 112;
        make_bar<HullTableModel>(hulls, SearchMode::Hull);
    }
    HullList hulls = twelve_hulls();
};

TEST_F(HullBar, RowsAndTextsOfTheBar)
{
    QStringList texts;
    for (QLabel* l : bar->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    for (QPushButton* b : bar->findChildren<QPushButton*>())
        texts << b->text();
    EXPECT_EQ(texts, (QStringList{"  Search:", "  New value for all matches:", QStringLiteral("▼ F3"), "Filtern",
                                  QStringLiteral("✕"), "Apply to all matches"}));
    // The bar starts hidden with no bulk row, and in hull mode it has a single bulkValue field
    // rather than X and Y fields.
    EXPECT_FALSE(bar->isVisibleTo(&tab));
    EXPECT_FALSE(bulk_row_shown());
    EXPECT_EQ(bar->findChild<QLineEdit*>(QStringLiteral("bulkX")), nullptr);
    EXPECT_EQ(bar_button(*bar, "searchFilter")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(filter_style().contains(QLatin1String(GOLD)));
}

TEST_F(HullBar, TypingMarksTheMatchesBehindTheirStatusMarks)
{
    struct Case {
        const char* term;
        std::vector<int> hits;
        const char* info;
        const char* color;
    };
    // The cases run in order on one bar, so state carries over: the blank term clears the hits and
    // the info, but the WARN colour left by "zzz" remains. " FRIGATE " shows that the term is
    // trimmed and matched without regard to case.
    const Case cases[] = {
        {"frig", {2, 9, 10}, "3 matches", ACCENT2},
        {" FRIGATE ", {2, 9, 10}, "3 matches", ACCENT2},
        {"mk2", {9}, "1 matches", ACCENT2},
        {"new", {1, 4, 7, 10}, "4 matches", ACCENT2},  // the status cell "new"
        {"\u2013", {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}, "11 matches", ACCENT2},  // absent new values
        {"12", {2, 5}, "2 matches", ACCENT2},  // original 12, new value 112
        {"zzz", {}, "No matches", WARN},
        {"   ", {}, "", WARN},                         // blanks: cleared, the colour stays
    };
    for (const Case& c : cases) {
        type(c.term);
        EXPECT_EQ(bar->hits(), c.hits) << c.term;
        EXPECT_EQ(hit_rows(), c.hits) << c.term;
        EXPECT_EQ(info(), QString::fromUtf8(c.info)) << c.term;
        EXPECT_EQ(bar->info_color(), QLatin1String(c.color)) << c.term;
        EXPECT_EQ(bulk_row_shown(), !c.hits.empty()) << c.term;
        // Typing alone never steps, so no match is current.
        EXPECT_EQ(bar->hit_index(), -1);
    }
    type("frig");
    // The status mark comes first and search_hit is appended, so a hit keeps its status colour
    // beneath it.
    EXPECT_EQ(row_marks(*model, 2), (QStringList{"normal", "search_hit"}));
    EXPECT_EQ(row_marks(*model, 9), (QStringList{"conflict", "search_hit"}));
    EXPECT_EQ(row_marks(*model, 10), (QStringList{"new", "search_hit"}));
}

TEST_F(HullBar, StepsThroughTheMatchesInTableOrderAndWraps)
{
    // Stepping without a search selects nothing and calls no callback.
    bar->_next();  // nothing searched yet
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(table->selected_row(), -1);

    type("frig");
    // There are three hits {2, 9, 10}. The fourth step wraps back to the first match, giving "1 /
    // 3" and row 2 again.
    const char* infos[] = {"1 / 3", "2 / 3", "3 / 3", "1 / 3"};
    const int rows[] = {2, 9, 10, 2};
    for (int step = 0; step < 4; ++step) {
        bar->_next();
        EXPECT_EQ(info(), QLatin1String(infos[step]));
        EXPECT_EQ(bar->info_color(), QLatin1String(ACCENT2));
        EXPECT_EQ(table->selected_row(), rows[step]);
    }
    EXPECT_EQ(selected, (std::vector<int>{2, 9, 10, 2}));

    // Enter in the search field steps as well; a new term starts again at the first match.
    QTest::keyClick(search_field(), Qt::Key_Return);
    // After four steps the index is back on the first match, so Return moves it to the second.
    EXPECT_EQ(info(), QStringLiteral("2 / 3"));
    // "frigate m" matches only "Frigate Mk2" and "FRIGATE Mk3". The index resets with the new
    // term, so the first Enter lands on row 9 as "1 / 2".
    type("frigate m");
    QTest::keyClick(search_field(), Qt::Key_Enter);
    EXPECT_EQ(info(), QStringLiteral("1 / 2"));
    EXPECT_EQ(table->selected_row(), 9);
}

TEST_F(HullBar, FilterShowsOnlyTheMatchesAndBringsAllRowsBackInOrder)
{
    type("frig");
    click("searchFilter");
    EXPECT_TRUE(bar->filter_active());
    EXPECT_EQ(table->shown_rows(), (std::vector<int>{2, 9, 10}));
    // The hidden rows are exactly the complement of the hits among the twelve rows.
    EXPECT_EQ(bar->hidden_rows(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8, 11}));
    EXPECT_TRUE(hit_rows().empty());  // no marks in filter mode
    EXPECT_EQ(info(), QStringLiteral("3 matches"));
    EXPECT_TRUE(bulk_row_shown());
    EXPECT_TRUE(filter_style().contains(QStringLiteral("color: %1; background: %2").arg(BG_DARK, GOLD)));
    EXPECT_EQ(bar->shown_rows(), (std::vector<int>{2, 9, 10}));
    // Stripes follow the entry index, not the position on screen.
    EXPECT_EQ(row_marks(*model, 2), QStringList{"normal"});

    // Each change of the term filters the whole table again.
    type("mk");
    EXPECT_EQ(table->shown_rows(), (std::vector<int>{9, 10}));
    type("frig");
    EXPECT_EQ(table->shown_rows(), (std::vector<int>{2, 9, 10}));

    click("searchFilter");
    EXPECT_FALSE(bar->filter_active());
    // Shown rows are compared numerically, so row 9 comes before 10 and 11.
    EXPECT_EQ(table->shown_rows(), all_rows(12));  // "9" before "10" before "11"
    EXPECT_TRUE(bar->hidden_rows().empty());
    EXPECT_EQ(hit_rows(), (std::vector<int>{2, 9, 10}));
    EXPECT_TRUE(filter_style().contains(QStringLiteral("color: %1; background: %2").arg(GOLD, BG_INPUT)));
}

TEST_F(HullBar, FilterWithoutMatchesEmptiesTheTableAndTheButtonDoesNothing)
{
    // With an empty term, the filter has nothing to narrow and every row stays visible.
    click("searchFilter");  // an empty term: all rows stay
    EXPECT_EQ(table->shown_rows(), all_rows(12));
    type("zzz");
    EXPECT_TRUE(table->shown_rows().empty());
    EXPECT_EQ(info(), QStringLiteral("No matches"));
    EXPECT_EQ(bar->info_color(), QLatin1String(WARN));
    EXPECT_FALSE(bulk_row_shown());
    bar_field(*bar, "bulkValue")->setText(QStringLiteral("abc"));
    // With no matches, the button neither validates "abc" nor calls back. The empty-match case is
    // decided before the field is read.
    click("bulkApply");
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_TRUE(applied.empty());
}

TEST_F(HullBar, ClearingTheTermInFilterModeShowsAllRowsAndKeepsTheResult)
{
    click("searchFilter");
    type("frig");
    // Clearing the term while filtering shows every row but keeps the last result, its count and
    // the bulk row.
    type("");
    EXPECT_EQ(table->shown_rows(), all_rows(12));
    EXPECT_EQ(info(), QStringLiteral("3 matches"));
    EXPECT_TRUE(bulk_row_shown());
    EXPECT_EQ(bar->hits(), (std::vector<int>{2, 9, 10}));
    EXPECT_TRUE(hit_rows().empty());

    // The button acts on the matches the bar still reports, not on every row.
    bar_field(*bar, "bulkValue")->setText(QStringLiteral("7"));
    click("bulkApply");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].rows, (std::vector<int>{2, 9, 10}));
}

TEST_F(HullBar, EscapeClosesTheBarAndKeepsTheTerm)
{
    // The window must be active for hasFocus checks to hold.
    tab.show();
    tab.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab));
    bar->open_bar(main);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(slot->isVisible());
    EXPECT_TRUE(search_field()->hasFocus());
    QTest::keyClick(search_field(), Qt::Key_Tab);  // consumed: the focus stays
    EXPECT_TRUE(search_field()->hasFocus());

    type("frig");
    click("searchFilter");
    table->select_row(9);
    // Escape switches the filter off, forgets hits, index and info, and hides the bulk row. The
    // table selection is left as it was.
    QTest::keyClick(search_field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->filter_active());
    EXPECT_EQ(table->shown_rows(), all_rows(12));
    EXPECT_TRUE(hit_rows().empty());
    EXPECT_TRUE(bar->hits().empty());
    EXPECT_EQ(bar->hit_index(), -1);
    EXPECT_EQ(info(), QString());
    EXPECT_FALSE(bulk_row_shown());
    EXPECT_EQ(table->selected_row(), 9);
    EXPECT_TRUE(filter_style().contains(QStringLiteral("color: %1; background: %2").arg(GOLD, BG_INPUT)));

    // Shown again: the old term, selected, and nothing searched until it changes.
    bar->open_bar(main);
    EXPECT_EQ(bar->var(), QStringLiteral("frig"));
    EXPECT_EQ(search_field()->selectedText(), QStringLiteral("frig"));
    EXPECT_TRUE(bar->hits().empty());
    bar->_next();
    EXPECT_TRUE(selected.empty());
    // The key replaces the selected term, so the term becomes "a" and a fresh search runs.
    QTest::keyClick(search_field(), Qt::Key_A);
    EXPECT_EQ(bar->var(), QStringLiteral("a"));
    EXPECT_EQ(bar->hits(), (std::vector<int>{2, 3, 6, 9, 10}));  // the frigates, "Carrier", "Barge"
    tab.hide();
}

TEST_F(HullBar, UpdatedRowLosesItsMarkButStaysAMatch)
{
    type("frig");
    // Row 9's new value and status change in the list, and update_rows tells the model about the
    // change.
    hulls[9].new_value = 4;
    hulls[9].status = EntryStatus::Normal;
    model->update_rows(changed({9}));
    EXPECT_EQ(row_marks(*model, 9), QStringList{"normal_b"});
    // The update changes the row's mark but not the bar's hits, and two steps still reach row 9.
    EXPECT_EQ(bar->hits(), (std::vector<int>{2, 9, 10}));
    bar->_next();
    bar->_next();
    EXPECT_EQ(table->selected_row(), 9);

    // The changed cells are searched from now on.
    type("4");
    // Row 4 matches through its original 14, and row 9 through its new value 4.
    EXPECT_EQ(bar->hits(), (std::vector<int>{4, 9}));  // original 14, new value 4
}

TEST_F(HullBar, RebuildSearchesTheNewRowsAgain)
{
    bar->open_bar(main);
    type("frig");
    bar->_next();
    // The list is replaced in place, since the model holds it by reference. Row 2 "Old frigate"
    // matches "frig" mid-word.
    hulls = {hull({.file = "ShipHulls_T.xml", .label = "Frigate", .original = 1}),
             hull({.file = "ShipHulls_T.xml", .label = "Tug", .original = 2}),
             hull({.file = "ShipHulls_T.xml", .label = "Old frigate", .original = 3,
                   .status = EntryStatus::Normal})};
    model->rebuild();
    // A rebuild reruns the term over the new rows and resets the index. Three steps then go 0, 2,
    // 0, ending on row 0.
    EXPECT_EQ(bar->hits(), (std::vector<int>{0, 2}));
    EXPECT_EQ(hit_rows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(info(), QStringLiteral("2 matches"));
    EXPECT_EQ(bar->hit_index(), -1);
    bar->_next();
    bar->_next();
    bar->_next();
    EXPECT_EQ(table->selected_row(), 0);

    // An empty table gives "No matches" and no bulk row, and stepping over it is harmless.
    hulls.clear();
    model->rebuild();
    EXPECT_TRUE(bar->hits().empty());
    EXPECT_EQ(info(), QStringLiteral("No matches"));
    bar->_next();  // nothing to step to
    EXPECT_FALSE(bulk_row_shown());
}

TEST_F(HullBar, RebuildFiltersTheNewRowsAgain)
{
    bar->open_bar(main);
    type("frig");
    click("searchFilter");
    hulls = twelve_hulls();
    // Dropping rows 10 and 11 leaves frigates 2 and 9, and the rebuild reapplies the filter to
    // them.
    hulls.resize(10);  // Frigate Mk3 and Tender gone
    model->rebuild();
    EXPECT_TRUE(bar->filter_active());
    EXPECT_EQ(table->shown_rows(), (std::vector<int>{2, 9}));
    EXPECT_EQ(bar->hidden_rows(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(info(), QStringLiteral("2 matches"));

    click("searchFilter");
    EXPECT_EQ(table->shown_rows(), all_rows(10));

    // Filter on with the term cleared: the old result names rows of the old
    // table, so a rebuild forgets it.
    click("searchFilter");
    type("");
    // With an empty term, the kept result refers to rows of the old table, so the rebuild clears
    // it instead of applying it.
    model->rebuild();
    EXPECT_TRUE(bar->hits().empty());
    EXPECT_EQ(info(), QString());
    EXPECT_FALSE(bulk_row_shown());
    EXPECT_EQ(table->shown_rows(), all_rows(10));
}

TEST_F(HullBar, RebuildOfAClosedOrFreshBarSearchesNothing)
{
    // Signals are blocked so the term arrives without triggering a search, as when a closed bar
    // holds an old term.
    search_field()->blockSignals(true);
    search_field()->setText(QStringLiteral("frig"));  // as after Ctrl+F with an old term
    search_field()->blockSignals(false);
    model->rebuild();
    EXPECT_TRUE(bar->hits().empty());
    EXPECT_TRUE(hit_rows().empty());
    EXPECT_EQ(info(), QString());
}

TEST_F(HullBar, BulkButtonReadsTheFieldAndHandsOnTheMatches)
{
    type("frig");
    bar_field(*bar, "bulkValue")->setText(QStringLiteral("12.5"));
    click("bulkApply");
    // A value that is not a whole number gives one error dialog, and the field keeps what was
    // typed.
    EXPECT_EQ(dialogs.calls, (QList<DialogCall>{{"error", "Error", "Please enter a whole number.", {}, {}, {}}}));
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(bar_field(*bar, "bulkValue")->text(), QStringLiteral("12.5"));

    // Filter off: only the three matches change, not every row of the table.
    bar_field(*bar, "bulkValue")->setText(QStringLiteral("-5"));
    click("bulkApply");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].mode, SearchMode::Hull);
    EXPECT_EQ(applied[0].rows, (std::vector<int>{2, 9, 10}));
    EXPECT_EQ(applied[0].hull, 1);
    EXPECT_FALSE(applied[0].x || applied[0].y);
}

class CompBar : public BarFixture {
protected:
    void SetUp() override
    {
        BarFixture::SetUp();
        // All four components share the same X and Y, so only the names decide the matches; "beam"
        // hits rows 1 and 3.
        for (const char* name : {"Laser", "Beam Lance", "Rack", "Heavy Beam"}) {
            ComponentEntry e;
            e.file = file_named("ComponentDefinitions_W.xml");
            e.component_name = name;
            e.x_orig = 1.5;
            e.y_orig = 0.75;
            comps.push_back(e);
        }
        make_bar<CompTableModel>(comps, SearchMode::Comp);
    }
    ComponentList comps;
};

TEST_F(CompBar, BulkRowFieldsAndMessages)
{
    QStringList texts;
    for (QLabel* l : named<QWidget>(*bar, "bulkRow")->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_EQ(texts, (QStringList{"  X for all matches:", "Y:", "(Empty = do not change)"}));
    EXPECT_EQ(bar->findChild<QLineEdit*>(QStringLiteral("bulkValue")), nullptr);

    type("beam");
    struct Case {
        const char* x;
        const char* y;
        const char* kind;
        const char* title;
        const char* text;
    };
    // X is checked before Y, so "abc"/"zzz" reports X. The Y message shows "2,5," with commas
    // turned into dots. When both fields are blank or whitespace, the bar asks for at least one
    // value through an information note instead.
    const Case refused[] = {
        {"abc", "", "error", "Error", "Invalid X value: abc"},
        {"abc", "zzz", "error", "Error", "Invalid X value: abc"},
        {"1", "2,5,", "error", "Error", "Invalid Y value: 2.5."},
        {"", " ", "information", "Note", "Please provide at least X or Y."},
    };
    for (const Case& c : refused) {
        dialogs.calls.clear();
        bar_field(*bar, "bulkX")->setText(QString::fromUtf8(c.x));
        bar_field(*bar, "bulkY")->setText(QString::fromUtf8(c.y));
        click("bulkApply");
        EXPECT_EQ(dialogs.calls, (QList<DialogCall>{{c.kind, c.title, c.text, {}, {}, {}}})) << c.x << "/" << c.y;
    }
    EXPECT_TRUE(applied.empty());

    // A comma decimal is accepted, so "0,5" becomes 0.5. The empty Y field is passed as no value,
    // leaving Y unchanged.
    bar_field(*bar, "bulkX")->setText(QStringLiteral("0,5"));
    bar_field(*bar, "bulkY")->setText(QString());
    click("bulkApply");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].mode, SearchMode::Comp);
    EXPECT_EQ(applied[0].rows, (std::vector<int>{1, 3}));
    EXPECT_EQ(applied[0].x, 0.5);
    EXPECT_EQ(applied[0].y, std::nullopt);
    EXPECT_EQ(applied[0].hull, std::nullopt);
}

} // namespace
} // namespace tolvex::test
