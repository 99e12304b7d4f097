// Entry tables: cell texts, row marks and colours, row updates, hidden rows,
// the view's setup and the tab's coupled scrollbar.
#include "ui/theme.h"
#include "ui/entry_tab.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/entries.h"
#include "tests/support/window_test_support.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace tolvex {
namespace {

using test::comp;
using test::hull;

// Expected text of a cell whose value is absent, such as the New cell of an entry with no new
// value or the X cells of a component built without X.
const QString DASH = QStringLiteral("\u2013");

// Reads every column of one row through the display role, in column order, so a whole row compares
// as one list; the list length also checks the column count.
QStringList row_cells(const EntryTableModel& m, int row)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.data(m.index(row, c)).toString();
    return out;
}

// Collects the horizontal header texts in column order, as row_cells does for cells.
QStringList headings(const EntryTableModel& m)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.headerData(c, Qt::Horizontal).toString();
    return out;
}

// Takes the brush that `role` gives for column 1 of `row` and returns its colour; the colour
// checks below read only this column.
QColor role_color(const EntryTableModel& m, int row, int role)
{
    return m.data(m.index(row, 1), role).value<QBrush>().color();
}

// Three hulls, one per status: the label cell is "file / label", values show as text, Normal
// leaves the status cell empty and an unset new value shows DASH.
TEST(TableModel, HullCellsHeadingsAndIds)
{
    HullList list = {
        hull({.file = "ShipHulls_Test.xml", .label = "Frigate", .original = 12, .new_value = 2,
              .status = EntryStatus::New}),
        hull({.file = "ShipHulls_Test.xml", .label = "Cruiser", .original = 30, .status = EntryStatus::Normal}),
        hull({.file = "ShipHulls_Test.xml", .label = "Drone", .original = 5, .new_value = 0,
              .status = EntryStatus::Conflict}),
    };
    HullTableModel m(list);
    EXPECT_EQ(m.rowCount(), 0);  // empty until the first rebuild
    // The rows come from the list only when rebuild runs, which is why the count above is 0.
    m.rebuild();

    EXPECT_EQ(headings(m), (QStringList{"File / Ship", "Original", "New", "Status"}));
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(row_cells(m, 0),
              (QStringList{"ShipHulls_Test.xml / Frigate", "12", "2", "new"}));
    EXPECT_EQ(row_cells(m, 1), (QStringList{"ShipHulls_Test.xml / Cruiser", "30", DASH, ""}));
    EXPECT_EQ(row_cells(m, 2), (QStringList{"ShipHulls_Test.xml / Drone", "5", "0", "conflict"}));

    // Vertical header labels count from 0, so the third row reads "2".
    EXPECT_EQ(m.headerData(2, Qt::Vertical).toString(), "2");

    // The label column is left aligned and vertically centred, while the value columns are
    // centred.
    EXPECT_EQ(m.data(m.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(m.data(m.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::Alignment(Qt::AlignCenter));
    // Cells are read-only, so values reach the table only through the list and update_rows or
    // rebuild.
    EXPECT_FALSE(m.flags(m.index(0, 2)) & Qt::ItemIsEditable);
}

// Unset X or Y values show DASH, Normal leaves the status cell empty, and Flak, built without a
// status, shows "new".
TEST(TableModel, ComponentCellsShowDashForAbsentValues)
{
    ComponentList list = {
        comp({.file = "Comp.Def._A.xml", .name = "Laser", .x = 1.5, .y = 2.0, .x_new = 0.0, .y_new = 0.33,
              .status = EntryStatus::Normal}),
        comp({.file = "Comp.Def._A.xml", .name = "Flak", .y = 4.0}),
    };
    CompTableModel m(list);
    m.rebuild();
    EXPECT_EQ(headings(m),
              (QStringList{"File / Component", "X Orig", "Y Orig", "X New", "Y New", "Status"}));
    // Values keep at least one decimal place: 2.0 shows "2.0", not "2", and 0.33 stays "0.33".
    EXPECT_EQ(row_cells(m, 0),
              (QStringList{"Comp.Def._A.xml / Laser", "1.5", "2.0", "0.0", "0.33", ""}));
    EXPECT_EQ(row_cells(m, 1),
              (QStringList{"Comp.Def._A.xml / Flak", DASH, "4.0", DASH, DASH, "new"}));
    // column_of maps a field key to its column index: "y_neu" is column 4, Y New, and a key that
    // names no column gives -1.
    EXPECT_EQ(m.column_of("y_neu"), 4);
    EXPECT_EQ(m.column_of("neu"), -1);
}

// Eight Normal rows let rows 4 and 5 show the alternation by index, while the last two rows carry
// New and Conflict.
TEST(TableModel, MarksAndColoursFollowStatusAndIndex)
{
    HullList list(8, hull({.file = "f", .label = "s", .original = 1, .status = EntryStatus::Normal}));
    list[6].status = EntryStatus::New;
    list[7].status = EntryStatus::Conflict;
    HullTableModel m(list);
    m.rebuild();

    // Normal rows alternate by index, with even row 4 "normal" and odd row 5 "normal_b"; New and
    // Conflict rows take their status mark whatever their index.
    EXPECT_EQ(test::row_marks(m, 4), QStringList{"normal"});
    EXPECT_EQ(test::row_marks(m, 5), QStringList{"normal_b"});
    EXPECT_EQ(test::row_marks(m, 6), QStringList{"new"});
    EXPECT_EQ(test::row_marks(m, 7), QStringList{"conflict"});

    using namespace theme;
    struct Case {
        int row;
        const char* bg;
        const char* fg;
    };
    // Each case pairs a row with the theme names of its expected background and foreground; the
    // row is streamed into any failure message.
    const Case cases[] = {{4, BG_ROW_A, FG_NORMAL}, {5, BG_ROW_B, FG_NORMAL},
                          {6, COLOR_NEW, FG_NEW},   {7, COLOR_CONFLICT, FG_CONFLICT}};
    for (const Case& c : cases) {
        EXPECT_EQ(role_color(m, c.row, Qt::BackgroundRole), color(c.bg)) << c.row;
        EXPECT_EQ(role_color(m, c.row, Qt::ForegroundRole), color(c.fg)) << c.row;
    }

    // The hit mark stands behind the status mark and its colours win.
    m.set_search_hits({7});
    // The status mark comes first in the list and "search_hit" is appended after it.
    EXPECT_EQ(test::row_marks(m, 7), (QStringList{"conflict", "search_hit"}));
    // The hit background is a literal colour here, not a theme name.
    EXPECT_EQ(role_color(m, 7, Qt::BackgroundRole), QColor("#2d2d00"));
    EXPECT_EQ(role_color(m, 7, Qt::ForegroundRole), color(SEARCH_HL));
    // Clearing the hits gives the row its status mark and status colour back.
    m.clear_search_hits();
    EXPECT_EQ(test::row_marks(m, 7), QStringList{"conflict"});
    EXPECT_EQ(role_color(m, 7, Qt::BackgroundRole), color(COLOR_CONFLICT));
}

// update_rows re-reads the listed entries; row 1 loses its search hit, and row 0, left out, keeps
// its default "new".
TEST(TableModel, UpdateRowReadsEntryAndDropsSearchHit)
{
    HullList list = {hull({.file = "f", .label = "a", .original = 10}),
                     hull({.file = "f", .label = "b", .original = 20})};
    HullTableModel m(list);
    m.rebuild();
    m.set_search_hits({1});
    // The spy records each dataChanged emission, so the update must arrive as exactly one signal
    // for row 1.
    QSignalSpy spy(&m, &QAbstractItemModel::dataChanged);

    // A new value of 0 is a present value: the cell shows "0", not DASH.
    list[1].new_value = 0;
    list[1].status = EntryStatus::Normal;
    m.update_rows(test::changed({1}));

    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].value<QModelIndex>().row(), 1);
    // Row 1 is odd, so Normal gives "normal_b", and the hit mark is gone.
    EXPECT_EQ(test::row_marks(m, 1), QStringList{"normal_b"});
    EXPECT_EQ(row_cells(m, 1), (QStringList{"f / b", "20", "0", ""}));
    EXPECT_EQ(test::row_marks(m, 0), QStringList{"new"});
}

// Rows 0, 2 and 3 change and row 1 is skipped; the single dataChanged spans from row 0 to row 3,
// yet row 1 inside that range keeps its hit.
TEST(TableModel, UpdateRowsTouchesOnlyTheChangedRowsInOneChange)
{
    HullList list = {hull({.file = "f", .label = "a", .original = 10}),
                     hull({.file = "f", .label = "b", .original = 20}),
                     hull({.file = "f", .label = "c", .original = 30}),
                     hull({.file = "f", .label = "d", .original = 40})};
    HullTableModel m(list);
    m.rebuild();
    // Hits on rows 0, 1 and 3; row 2 has none to lose.
    m.set_search_hits({0, 1, 3});
    QSignalSpy spy(&m, &QAbstractItemModel::dataChanged);

    for (auto& e : list)
        e.new_value = 1;
    // Row 1 is flagged manual to stand for the entry the change skipped, so only the other rows
    // are passed below.
    list[1].manual = true;
    m.update_rows(test::changed({0, 2, 3}));  // the entries not set by hand

    // One signal whose top-left row is the first changed row, 0, and whose bottom-right row is the
    // last, 3.
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(spy[0][1].value<QModelIndex>().row(), 3);
    EXPECT_EQ(test::row_marks(m, 0), QStringList{"new"});
    EXPECT_EQ(test::row_marks(m, 1), (QStringList{"new", "search_hit"}));  // skipped row keeps its hit
    EXPECT_EQ(test::row_marks(m, 3), QStringList{"new"});

    // A ChangedEntries with true and an empty list updates every row, so row 1 now drops its hit
    // too.
    m.update_rows(ChangedEntries{true, {}});  // every row
    EXPECT_EQ(test::row_marks(m, 1), QStringList{"new"});
}

// Between the list being cleared and the rebuild, the model still counts two rows; reading row 1
// gives an empty string and update_rows on it goes through, and only the rebuild brings the count
// to 0.
TEST(TableModel, ListReplacedBeforeRebuildIsReadSafely)
{
    HullList list = {hull({.file = "f", .label = "a", .original = 1, .new_value = 1}),
                     hull({.file = "f", .label = "b", .original = 2, .new_value = 1})};
    HullTableModel m(list);
    m.rebuild();
    list.clear();  // as an analysis does before it rebuilds
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), "");
    m.update_rows(test::changed({1}));
    m.rebuild();
    EXPECT_EQ(m.rowCount(), 0);
}

// `list` is declared before `model`, so it exists when the model is built from it; each test hands
// the model to the view itself.
struct TableView : ::testing::Test {
    HullList list;
    HullTableModel model{list};
    EntryTableView view;

    // Replaces the list with n Normal hulls whose original value is 100 + index, so a row's value
    // tells its index (row 3 shows 103); rebuild resets the model's rows.
    void fill(int n)
    {
        list.clear();
        for (int i = 0; i < n; ++i)
            list.push_back(hull({.file = "f", .label = "s", .original = 100 + i, .status = EntryStatus::Normal}));
        model.rebuild();
    }
};

// setModel comes before fill, so the view's row height and column widths must also hold for rows
// added by a later rebuild.
TEST_F(TableView, SetupWidthsAndRowHeight)
{
    view.setModel(&model);
    fill(3);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(view.showGrid());
    EXPECT_FALSE(view.verticalHeader()->isVisibleTo(&view));
    EXPECT_EQ(view.rowHeight(2), 22);
    EXPECT_EQ(view.columnWidth(1), 90);
    EXPECT_EQ(view.columnWidth(2), 90);
    EXPECT_EQ(view.columnWidth(3), 80);
    EXPECT_EQ(view.horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_TRUE(view.horizontalHeader()->font().bold());

    ComponentList clist;
    CompTableModel cmodel(clist);
    EntryTableView cview;
    cview.setModel(&cmodel);
    // The component table gives each of its five value columns 75 px.
    for (int c = 1; c < 6; ++c)
        EXPECT_EQ(cview.columnWidth(c), 75) << c;
    // The label column takes what the others leave.
    cview.resize(320 + 5 * 75, 200);
    cview.show();
    QApplication::processEvents();
    EXPECT_EQ(cview.columnWidth(0), 320);
}

// Rows hidden in the view can still be updated through the model; a rebuild with fewer rows shows
// every row again, drops the hit on row 5 and clears the selection.
TEST_F(TableView, HiddenRowCanBeUpdatedAndRebuildShowsAllRows)
{
    view.setModel(&model);
    fill(12);
    // Two of the twelve rows are hidden, so shown_rows has 10 entries.
    view.hide_row(3);
    view.hide_row(10);
    model.set_search_hits({5});
    EXPECT_TRUE(view.row_hidden(3));
    EXPECT_EQ(view.shown_rows().size(), 10u);

    list[3].new_value = 7;
    list[3].status = EntryStatus::Conflict;
    // The hidden row 3 is updated first and shown afterwards; its cells read its original 103, the
    // new 7 and "conflict".
    model.update_rows(test::changed({3}));
    view.show_row(3);
    EXPECT_FALSE(view.row_hidden(3));
    EXPECT_EQ(row_cells(model, 3), (QStringList{"f / s", "103", "7", "conflict"}));
    EXPECT_EQ(test::row_marks(model, 3), QStringList{"conflict"});

    view.select_row(4);
    EXPECT_EQ(view.selected_row(), 4);

    // Rebuilding with 11 rows shows row 10 again, makes odd row 5 "normal_b" without its hit, and
    // resets the selection to -1.
    fill(11);
    EXPECT_EQ(model.rowCount(), 11);
    EXPECT_EQ(view.shown_rows().size(), 11u);
    EXPECT_FALSE(view.row_hidden(10));
    EXPECT_EQ(test::row_marks(model, 5), QStringList{"normal_b"});
    EXPECT_EQ(view.selected_row(), -1);
}

// One hide_rows call takes out 180 of 200 rows, keeping those with i % 10 == 3, and show_all_rows
// brings them back.
TEST_F(TableView, ManyRowsOutAndBackAtOnce)
{
    view.setModel(&model);
    fill(200);
    view.resize(600, 400);
    view.show();
    std::vector<int> out;
    for (int i = 0; i < 200; ++i) {
        if (i % 10 != 3)
            out.push_back(i);
    }
    // Row 13 is selected before the hide and is among the kept rows, so it is still selected after
    // show_all_rows.
    view.select_row(13);
    view.hide_rows(out);
    QApplication::processEvents();

    EXPECT_EQ(view.shown_rows(), (std::vector<int>{3, 13, 23, 33, 43, 53, 63, 73, 83, 93, 103, 113,
                                                   123, 133, 143, 153, 163, 173, 183, 193}));
    // Hidden rows take no room, shown ones keep their height.
    EXPECT_EQ(view.rowViewportPosition(13) - view.rowViewportPosition(3), 22);
    EXPECT_EQ(view.rowHeight(23), 22);

    view.show_all_rows();
    QApplication::processEvents();
    EXPECT_EQ(view.shown_rows().size(), 200u);
    EXPECT_EQ(view.rowViewportPosition(13) - view.rowViewportPosition(3), 220);
    EXPECT_EQ(view.selected_row(), 13);
    view.select_row(14);  // the selection still works after the rows came back
    EXPECT_EQ(view.selected_row(), 14);
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Many rows taken out at once end as the same rows taken out one by one:
// the same rows shown at the same places, the same scroll range and
// position, the same selection, and the table drawn again.
TEST_F(TableView, ManyRowsOutAtOnceEndAsOneByOne)
{
    // keep_every 10 keeps 30 of 300 rows: row 153 is kept (153 % 10 == 3) and row 150 is hidden; 0
    // hides every row.
    struct Case {
        const char* name;
        int keep_every;  // rows i % keep_every == 3 stay; 0: every row goes
        int selected;
    };
    const Case cases[] = {
        {"selected row stays", 10, 153},
        {"selected row goes", 10, 150},
        {"every row goes", 0, 150},
    };
    // Both views share one model; `view` is reused across cases and shows all rows again at the
    // end of each, while one_by_one is new per case.
    view.setModel(&model);
    fill(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryTableView one_by_one;
        one_by_one.setModel(&model);
        std::vector<int> out;
        for (int i = 0; i < 300; ++i) {
            if (c.keep_every == 0 || i % c.keep_every != 3)
                out.push_back(i);
        }
        PaintCounter painted;
        for (EntryTableView* v : {&view, &one_by_one}) {
            v->resize(600, 400);
            v->show();
            // Selecting a row near the middle of 300 scrolls the view down; the check below makes
            // sure the scroll value starts above 0, so comparing it means something.
            v->select_row(c.selected);
            QApplication::processEvents();
        }
        ASSERT_GT(view.verticalScrollBar()->value(), 0);
        // The filter goes on after the first paints were processed, so only paints caused by
        // hide_rows are counted.
        view.viewport()->installEventFilter(&painted);
        view.hide_rows(out);
        for (int row : out)
            one_by_one.hide_row(row);
        QApplication::processEvents();

        EXPECT_GT(painted.paints, 0);
        EXPECT_EQ(view.shown_rows(), one_by_one.shown_rows());
        EXPECT_EQ(view.verticalScrollBar()->maximum(), one_by_one.verticalScrollBar()->maximum());
        EXPECT_EQ(view.verticalScrollBar()->value(), one_by_one.verticalScrollBar()->value());
        EXPECT_EQ(view.selected_row(), one_by_one.selected_row());
        for (int row : view.shown_rows())
            EXPECT_EQ(view.rowViewportPosition(row), one_by_one.rowViewportPosition(row)) << row;
        view.viewport()->removeEventFilter(&painted);
        view.show_all_rows();
    }
}

// A row hidden by the toolkit's own call, not by hide_row, is not shown either.
TEST_F(TableView, ShownRowsLeaveOutRowsHiddenOtherwise)
{
    // Rows 1 and 2 are hidden by hide_rows and row 5 by setRowHidden, leaving 37 of 40; showing
    // row 1 gives 38.
    view.setModel(&model);
    fill(40);
    view.hide_rows({1, 2});
    view.setRowHidden(5, true);
    EXPECT_EQ(view.shown_rows().size(), 37u);
    EXPECT_TRUE(view.row_hidden(5));
    view.show_row(1);
    EXPECT_EQ(view.shown_rows().size(), 38u);
    // After row 1 returns, rows 2 and 5 are still hidden, so the shown list begins 0, 1, 3, 4.
    EXPECT_EQ(view.shown_rows()[1], 1);
    EXPECT_EQ(view.shown_rows()[3], 4);
}

// Row 0 is Normal, row 1 New, row 2 a search hit and row 3 selected, so one pixel per row checks
// the colour each state paints.
TEST_F(TableView, RowsAreDrawnInMarkAndSelectionColours)
{
    view.setModel(&model);
    fill(4);
    list[1].status = EntryStatus::New;
    model.update_rows(test::changed({1}));
    model.set_search_hits({2});
    view.resize(700, 200);
    view.select_row(3);
    view.show();
    QApplication::processEvents();

    const QImage img = view.grab().toImage();
    // Samples 3 px inside the right edge of the stretched label column, where the short label text
    // does not reach.
    const int x = view.columnViewportPosition(0) + view.columnWidth(0) - 3;
    auto pixel = [&](int row) {
        // Samples 11 px into the 22 px row, mid-height; the point is mapped from viewport to view
        // coordinates because grab() images the whole view, then scaled by the device pixel ratio.
        const QPoint p = view.viewport()->mapTo(&view, QPoint(x, view.rowViewportPosition(row) + 11));
        return img.pixelColor(p * img.devicePixelRatio());
    };
    EXPECT_EQ(pixel(0), theme::color(theme::BG_ROW_A));
    EXPECT_EQ(pixel(1), theme::color(theme::COLOR_NEW));
    EXPECT_EQ(pixel(2), QColor("#2d2d00"));
    // The style may shade the selection by a step or two.
    const QColor sel = pixel(3), want = theme::color(theme::SEL_BG);
    // Sum of the three channel differences, allowed up to 3.
    EXPECT_LE(std::abs(sel.red() - want.red()) + std::abs(sel.green() - want.green())
                  + std::abs(sel.blue() - want.blue()),
              3)
        << sel.name().toStdString();
}

// The tab lays out its table, outer scrollbar and panel side by side, and the outer scrollbar
// follows the table's own scrollbar both ways.
TEST(TableTab, PartsAndCoupledScrollbar)
{
    // The session keeps its settings under a private path for the test; the tab is built over that
    // session with fake dialogs.
    auto session = std::make_shared<Session>(test::private_settings_path().toStdString());
    test::FakeDialogs dialogs;
    EntryTab tab(EntryKind::Hull, session, dialogs, {});
    // Fills the session with 300 hulls; the tab's model is rebuilt explicitly afterwards.
    session->change(EntryChange::fresh(), [](HullList& hulls, ComponentList&) {
        hulls.assign(300, hull({.file = "f", .label = "s", .original = 1}));
        return true;
    });
    tab.model()->rebuild();
    tab.resize(900, 500);
    tab.show();
    QApplication::processEvents();

    EntryTableView* table = tab.table();
    QScrollBar* outer = tab.scrollbar();
    // The search bar's container starts hidden.
    EXPECT_FALSE(tab.search_bar()->parentWidget()->isVisible());
    EXPECT_EQ(table->model(), tab.model());
    // The table sits 6 px in from the top left, the outer scrollbar starts right after the table's
    // right edge, and the panel's container right after the scrollbar.
    EXPECT_EQ(table->geometry().left(), 6);
    EXPECT_EQ(table->geometry().top(), 6);
    EXPECT_EQ(outer->geometry().left(), table->geometry().right() + 1);
    EXPECT_EQ(tab.panel()->parentWidget()->geometry().left(), outer->geometry().right() + 1);

    QScrollBar* inner = table->verticalScrollBar();
    // The table's own scrollbar stays hidden while the outer bar copies its range.
    EXPECT_FALSE(inner->isVisible());
    EXPECT_GT(outer->maximum(), 0);
    EXPECT_EQ(outer->maximum(), inner->maximum());

    // Moving the outer bar moves the table to the same value.
    outer->setValue(40);
    EXPECT_EQ(inner->value(), 40);

    // Wheel over the rows moves the table and the outer bar with it.
    const QPoint at(20, 20);
    // An angle delta of -120 is one wheel notch downward, sent to the table's viewport.
    QWheelEvent wheel(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table->viewport(), &wheel);
    EXPECT_GT(inner->value(), 40);
    EXPECT_EQ(outer->value(), inner->value());

    // Keyboard selection scrolls the rows into view and the outer bar follows.
    table->select_row(299);
    EXPECT_EQ(outer->value(), outer->maximum());
}

} // namespace
} // namespace tolvex
