// The window's search commands end to end: Ctrl+F and F3 on the tab in
// front, bulk apply from the bars, and the bars across table rebuilds.
// Model testers watch both table models throughout.

#include "ui/main_window.h"

#include "core/views/overview_report.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/report_pane.h"
#include "ui/search_bar.h"
#include "ui/theme.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/window_test_support.h"
#include "tests/support/test_app.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tolvex::test {
namespace {

using namespace theme;

// Three hulls: "frig" matches Frigate (0) and Heavy Frigate (2) but not Probe (1).
const char* const HULLS =
    "<ShipHullList>\n"
    "  <ShipHull><Name>Frigate</Name><DisplaySize>36</DisplaySize></ShipHull>\n"
    "  <ShipHull><Name>Probe</Name><DisplaySize>3</DisplaySize></ShipHull>\n"
    "  <ShipHull><Name>Heavy Frigate</Name><DisplaySize>48</DisplaySize></ShipHull>\n"
    "</ShipHullList>\n";

// Five components: "beam" matches rows 0, 2, 3 and 4 but not Rack at row 1.
const char* const COMPS =
    "<ComponentDefinitionList>\n"
    "  <ComponentDefinition><ComponentId>1</ComponentId><Name>Beam A</Name>"
    "<BodyScaling><X>1.5</X><Y>0.75</Y></BodyScaling></ComponentDefinition>\n"
    "  <ComponentDefinition><ComponentId>2</ComponentId><Name>Rack</Name>"
    "<BodyScaling><X>2.0</X><Y>1.0</Y></BodyScaling></ComponentDefinition>\n"
    "  <ComponentDefinition><ComponentId>3</ComponentId><Name>Beam B</Name>"
    "<BodyScaling><X>1.25</X><Y>0.5</Y></BodyScaling></ComponentDefinition>\n"
    "  <ComponentDefinition><ComponentId>4</ComponentId><Name>Beam C</Name>"
    "<BodyScaling><X>3.0</X><Y>2.0</Y></BodyScaling></ComponentDefinition>\n"
    "  <ComponentDefinition><ComponentId>5</ComponentId><Name>Beam D</Name>"
    "<BodyScaling><X>0.5</X><Y>0.25</Y></BodyScaling></ComponentDefinition>\n"
    "</ComponentDefinitionList>\n";

// Writes both XML files to a temporary folder, builds the window over fake dialogs, watches both
// tab models and analyses the folder; the analysis must raise no dialog.
class WindowSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepare_test_app();
        ASSERT_TRUE(src.isValid());
        write("ShipHulls_T.xml", HULLS);
        write("ComponentDefinitions_T.xml", COMPS);
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TolvexModTool>(std::move(fake), private_settings_path());
        // The testers attach before the analysis, so every model change from it on is checked, and
        // in Fatal mode the first broken model rule ends the run.
        hull_tester = std::make_unique<QAbstractItemModelTester>(
            hull_tab(*window).model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        comp_tester = std::make_unique<QAbstractItemModelTester>(
            comp_tab(*window).model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The source path must be set before _analyse, which reads the two files from it.
        window->set_setting(SettingField::SrcPath, src.path());
        window->_analyse();
        ASSERT_TRUE(dialogs->calls.isEmpty());
        ASSERT_EQ(window->session().hull_data().size(), 3u);
        ASSERT_EQ(window->session().comp_data().size(), 5u);
    }

    void write(const char* name, const char* text) { write_file(src.filePath(QString::fromLatin1(name)), text); }

    void show_active()
    {
        window->show();
        window->activateWindow();
        // Key clicks go to shortcuts only in an active window, so the tests that type wait for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Shows tab `tab` and its search bar, searches `term` and filters by it.
    SearchBar& filter(int tab, const char* term)
    {
        // Tab 1 holds the hulls and tab 2 the components; _open_search acts on the tab in front,
        // so the tab is switched first.
        notebook(*window)->setCurrentIndex(tab);
        window->_open_search();
        SearchBar& bar = tab == 1 ? *hull_tab(*window).search_bar() : *comp_tab(*window).search_bar();
        bar_field(bar, "searchField")->setText(QString::fromUtf8(term));
        // The filter button toggles; one click on a freshly opened bar turns filtering on.
        bar_button(bar, "searchFilter")->click();
        return bar;
    }

    QTemporaryDir src;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TolvexModTool> window;
    std::unique_ptr<QAbstractItemModelTester> hull_tester;
    std::unique_ptr<QAbstractItemModelTester> comp_tester;
};

TEST_F(WindowSearch, CtrlFAndF3ActOnTheBarOfTheTabInFront)
{
    show_active();
    TolvexModTool& w = *window;
    SearchBar& hull_bar = *hull_tab(w).search_bar();
    SearchBar& comp_bar = *comp_tab(w).search_bar();
    // Tab 0 is in front, which has no search bar, so Ctrl+F opens neither bar.
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);  // overview tab: nothing
    EXPECT_FALSE(hull_bar.isVisible());
    EXPECT_FALSE(comp_bar.isVisible());

    notebook(w)->setCurrentIndex(1);
    QTest::keyClick(hull_tab(w).table(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(hull_bar.isVisible());
    EXPECT_TRUE(bar_field(hull_bar, "searchField")->hasFocus());
    // The bar sits directly above the tab's main area, across its width.
    auto* column = qobject_cast<QBoxLayout*>(hull_tab(w).layout());
    ASSERT_NE(column, nullptr);
    // The bar's container is the item right before the table area in the tab's column layout.
    EXPECT_EQ(column->indexOf(hull_bar.parentWidget()), column->indexOf(table_area(hull_tab(w))) - 1);
    EXPECT_EQ(hull_bar.width(), hull_tab(w).width());

    QTest::keyClicks(bar_field(hull_bar, "searchField"), QStringLiteral("frig"));
    // Typing searches at once: "frig" gives two matches, and each F3, from the table or from the
    // field, steps to the next one, rows 0 then 2.
    EXPECT_EQ(bar_info(hull_bar), QStringLiteral("2 matches"));
    QTest::keyClick(hull_tab(w).table(), Qt::Key_F3);
    EXPECT_EQ(bar_info(hull_bar), QStringLiteral("1 / 2"));
    EXPECT_EQ(hull_tab(w).table()->selected_row(), 0);
    QTest::keyClick(bar_field(hull_bar, "searchField"), Qt::Key_F3);
    EXPECT_EQ(hull_tab(w).table()->selected_row(), 2);
    // Enter in the search field steps too, and the detail panel takes the focus.
    QTest::keyClick(&hull_tab(w), Qt::Key_F, Qt::ControlModifier);
    // Enter steps from row 2 back to row 0 and hands focus to the first detail field, whose label
    // shows the selected entry.
    QTest::keyClick(bar_field(hull_bar, "searchField"), Qt::Key_Return);
    EXPECT_EQ(hull_tab(w).table()->selected_row(), 0);
    EXPECT_TRUE(detail_field(hull_tab(w), 0)->hasFocus());
    EXPECT_EQ(detail_label(hull_tab(w))->text(), QString::fromStdString(w.session().hull_data()[0].label()));

    // The other tab's bar is its own; switching tabs closes nothing.
    notebook(w)->setCurrentIndex(2);
    // The component bar is hidden, so F3 selects nothing there, and the hull bar keeps its "1 /
    // 2".
    QTest::keyClick(comp_tab(w).table(), Qt::Key_F3);  // its bar is hidden: nothing
    EXPECT_EQ(comp_tab(w).table()->selected_row(), -1);
    EXPECT_EQ(bar_info(hull_bar), QStringLiteral("1 / 2"));
    QTest::keyClick(comp_tab(w).table(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(bar_field(comp_bar, "searchField")->hasFocus());
    notebook(w)->setCurrentIndex(1);
    EXPECT_TRUE(hull_bar.isVisible());
    w.close();
}

TEST_F(WindowSearch, ClosingTheBarGivesTheKeyboardToItsTable)
{
    show_active();
    TolvexModTool& w = *window;
    SearchBar& hull_bar = *hull_tab(w).search_bar();
    SearchBar& comp_bar = *comp_tab(w).search_bar();
    notebook(w)->setCurrentIndex(1);
    hull_tab(w).table()->select_row(0);
    // Escape in the search field: the next arrow key moves in the table.
    QTest::keyClick(hull_tab(w).table(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar_field(hull_bar, "searchField")->hasFocus());
    QTest::keyClick(bar_field(hull_bar, "searchField"), Qt::Key_Escape);
    EXPECT_FALSE(hull_bar.isVisible());
    EXPECT_TRUE(hull_tab(w).table()->hasFocus());
    // The arrow key goes to the focused widget, and the move from row 0 to 1 shows that the table
    // took the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(hull_tab(w).table()->selected_row(), 1);

    // The "✕" button on the component tab.
    notebook(w)->setCurrentIndex(2);
    QTest::keyClick(comp_tab(w).table(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar_field(comp_bar, "searchField")->hasFocus());
    QPushButton* close = bar_button(comp_bar, "searchClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("✕"));
    close->click();
    EXPECT_TRUE(comp_tab(w).table()->hasFocus());
    w.close();
}

TEST_F(WindowSearch, BulkApplyInFilterModeChangesTheShownRowsAndKeepsThem)
{
    TolvexModTool& w = *window;
    // With "beam" filtered, the four matching rows are shown; "0,5" is typed with a decimal comma
    // and ends as 0.5.
    SearchBar& bar = filter(2, "beam");
    ASSERT_EQ(comp_tab(w).table()->shown_rows(), (std::vector<int>{0, 2, 3, 4}));
    const std::string panes_before = overview_panes(w)[0]->toPlainText().toStdString();

    bar_field(bar, "bulkX")->setText(QStringLiteral("0,5"));
    bar_button(bar, "bulkApply")->click();
    // No dialog appears, and the status line reports the count in the ACCENT2 colour.
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_EQ(w.status_text(), QStringLiteral("4 entries changed."));
    EXPECT_EQ(w.status_color(), QLatin1String(ACCENT2));
    for (int i : {0, 2, 3, 4}) {
        const ComponentEntry& e = w.session().comp_data()[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.x_new, 0.5) << i;
        // An empty Y field leaves y_new unset.
        EXPECT_EQ(e.y_new, std::nullopt) << i;  // Y left empty: unchanged
        EXPECT_TRUE(e.manual);
        EXPECT_EQ(e.status, EntryStatus::Normal);
        EXPECT_EQ(comp_tab(w).model()->cell_text(i, comp_tab(w).model()->column_of("status")), QString());
    }
    EXPECT_EQ(w.session().comp_data()[1].x_new, std::nullopt);
    EXPECT_EQ(w.session().comp_data()[1].status, EntryStatus::New);
    // Marks follow the index again, with even row 0 "normal" and odd row 3 "normal_b", so the hit
    // marks are gone.
    EXPECT_EQ(row_marks(*comp_tab(w).model(), 0), QStringList{"normal"});
    EXPECT_EQ(row_marks(*comp_tab(w).model(), 3), QStringList{"normal_b"});
    // Both overview panes are redrawn from the lists.
    EXPECT_EQ(overview_panes(w)[1]->toPlainText(), QString::fromStdString(fmt_comps(w.session().comp_data())));
    EXPECT_EQ(overview_panes(w)[0]->toPlainText().toStdString(), fmt_hulls(w.session().hull_data()));
    // The bar keeps its term, result and filter; the table keeps its rows.
    EXPECT_EQ(bar_info(bar), QStringLiteral("4 matches"));
    EXPECT_TRUE(bar.filter_active());
    EXPECT_EQ(comp_tab(w).table()->shown_rows(), (std::vector<int>{0, 2, 3, 4}));

    // Entries set by hand stay as they are under Recalculate.
    w._recalc();
    // After _recalc the manual row 0 keeps 0.5, while row 1, never set by hand, gets an X value.
    EXPECT_EQ(w.session().comp_data()[0].x_new, 0.5);
    EXPECT_NE(w.session().comp_data()[1].x_new, std::nullopt);
}

TEST_F(WindowSearch, FilterKeepsRowsThatNoLongerMatchAfterBulkApply)
{
    TolvexModTool& w = *window;
    // Row 1 is made Normal first, so "new" matches rows 0 and 2 only.
    edit_hull(w.session(), 1, [](HullEntry& e) { e.status = EntryStatus::Normal; });
    w._refresh_trees();
    SearchBar& bar = filter(1, "new");
    ASSERT_EQ(hull_tab(w).table()->shown_rows(), (std::vector<int>{0, 2}));
    bar_field(bar, "bulkValue")->setText(QStringLiteral("0"));
    bar_button(bar, "bulkApply")->click();
    // The typed 0 ends as 1 in the two filtered entries, and row 1 stays unset.
    EXPECT_EQ(w.session().hull_data()[0].new_value, 1);
    EXPECT_EQ(w.session().hull_data()[2].new_value, 1);
    EXPECT_EQ(w.session().hull_data()[1].new_value, std::nullopt);
    EXPECT_EQ(w.status_text(), QStringLiteral("2 entries changed."));
    EXPECT_EQ(hull_tab(w).table()->shown_rows(), (std::vector<int>{0, 2}));  // no longer "new", still shown
}

// With the filter off all three rows stay shown, yet the bulk value reaches only the two matches.
TEST_F(WindowSearch, WithoutTheFilterOnlyTheMatchesChange)
{
    TolvexModTool& w = *window;
    SearchBar& bar = *hull_tab(w).search_bar();
    bar_field(bar, "searchField")->setText(QStringLiteral("frig"));
    ASSERT_EQ(hull_tab(w).table()->shown_rows().size(), 3u);  // every row shown
    bar_field(bar, "bulkValue")->setText(QStringLiteral("3"));
    bar_button(bar, "bulkApply")->click();
    EXPECT_EQ(w.status_text(), QStringLiteral("2 entries changed."));
    EXPECT_EQ(w.session().hull_data()[0].new_value, 3);
    EXPECT_EQ(w.session().hull_data()[2].new_value, 3);
    EXPECT_EQ(w.session().hull_data()[1].new_value, std::nullopt);  // the row the user did not match
    EXPECT_FALSE(w.session().hull_data()[1].manual);
    // The updated rows lose their hit marks, and stay matches.
    EXPECT_EQ(row_marks(*hull_tab(w).model(), 0), QStringList{"normal"});
    EXPECT_EQ(bar.hits(), (std::vector<int>{0, 2}));
}

TEST_F(WindowSearch, RebuildsByTheCommandsFilterTheNewRowsAgain)
{
    TolvexModTool& w = *window;
    SearchBar& bar = filter(1, "frig");
    // _preview and a confirmed _reset_values each rebuild the table, and the filter is applied
    // again to the new rows.
    w._preview();
    dialogs->yes_no_answers = {true};
    w._reset_values();
    EXPECT_EQ(hull_tab(w).table()->shown_rows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(bar.hidden_rows(), (std::vector<int>{1}));

    // A new analysis of a folder where the frigate moved.
    write("ShipHulls_T.xml",
          "<ShipHullList><ShipHull><Name>Probe</Name><DisplaySize>3</DisplaySize></ShipHull>"
          "<ShipHull><Name>Frigate</Name><DisplaySize>36</DisplaySize></ShipHull></ShipHullList>");
    w._analyse();
    EXPECT_EQ(hull_tab(w).table()->shown_rows(), (std::vector<int>{1}));
    EXPECT_EQ(bar.hidden_rows(), (std::vector<int>{0}));
    EXPECT_EQ(bar_info(bar), QStringLiteral("1 matches"));
    w._search_next();
    EXPECT_EQ(hull_tab(w).table()->selected_row(), 1);

    // Escape closes the bar and shows every row again.
    QTest::keyClick(bar_field(bar, "searchField"), Qt::Key_Escape);
    EXPECT_EQ(hull_tab(w).table()->shown_rows(), (std::vector<int>{0, 1}));
}

// A bar hidden with hide() is cleared on a rebuild, hits, marks and filter alike, and searches its
// kept term again when reopened; close_bar instead forgets the term.
TEST_F(WindowSearch, AHiddenBarSearchesWhenItIsOpenedNotWhenItsTableIsRebuilt)
{
    TolvexModTool& w = *window;
    SearchBar& bar = filter(1, "frig");
    bar_button(bar, "searchFilter")->click();  // filter off: the matches marked
    ASSERT_EQ(bar.hits(), (std::vector<int>{0, 2}));
    const auto marked = [&] {
        std::vector<int> rows;
        for (int r = 0; r < hull_tab(w).model()->rowCount(); ++r)
            if (hull_tab(w).model()->search_hit(r))
                rows.push_back(r);
        return rows;
    };
    // Hidden as a widget, not closed: its result stays on its label.
    for (bool filter_on : {false, true}) {
        if (filter_on) {
            bar_button(bar, "searchFilter")->click();
            ASSERT_EQ(hull_tab(w).table()->shown_rows(), (std::vector<int>{0, 2}));
        }
        bar.hide();
        w._refresh_trees();
        EXPECT_TRUE(bar.hits().empty()) << filter_on;
        EXPECT_TRUE(marked().empty()) << filter_on;
        EXPECT_EQ(hull_tab(w).table()->shown_rows(), (std::vector<int>{0, 1, 2})) << filter_on;
        w._search_next();  // no matches: nothing selected
        EXPECT_EQ(hull_tab(w).table()->selected_row(), -1) << filter_on;

        w._open_search();
        EXPECT_EQ(bar.hits(), (std::vector<int>{0, 2})) << filter_on;
        EXPECT_EQ(bar_info(bar), QStringLiteral("2 matches")) << filter_on;
        // With the filter on, matches show by filtering and carry no marks; with it off, they are
        // marked and every row stays shown.
        EXPECT_EQ(marked(), (filter_on ? std::vector<int>{} : std::vector<int>{0, 2})) << filter_on;
        EXPECT_EQ(hull_tab(w).table()->shown_rows(), (filter_on ? std::vector<int>{0, 2} : std::vector<int>{0, 1, 2}))
            << filter_on;
    }

    // Closed: nothing is searched when it is opened again.
    bar.close_bar();
    w._refresh_trees();
    w._open_search();
    EXPECT_TRUE(bar.hits().empty());
    EXPECT_EQ(bar_info(bar), QString());
}

// Renders the component tab of the examples folder with the search bar
// open: hits marked (search_hits.png), then filtered (search_filter.png),
// into the build folder, for looking at the bar and the marks.
TEST(SearchRender, ComponentTabWithHitsAndWithTheFilter)
{
    prepare_test_app();
    TolvexModTool w(std::make_unique<FakeDialogs>(), private_settings_path());
    // TOLVEX_EXAMPLES is a build definition naming the examples folder.
    w.set_setting(SettingField::SrcPath, QStringLiteral(TOLVEX_EXAMPLES));
    w.show();
    w._analyse();
    w._preview();
    // Row 1 is set to Conflict so the images show a conflict row too.
    edit_comp(w.session(), 1, [](ComponentEntry& e) { e.status = EntryStatus::Conflict; });
    w._refresh_trees();
    notebook(w)->setCurrentIndex(2);
    w._open_search();
    SearchBar& bar = *comp_tab(w).search_bar();
    bar_field(bar, "searchField")->setText(QStringLiteral("la"));
    // "la" must hit at least two components but not all of them, so the images hold both marked
    // and unmarked rows.
    ASSERT_GE(bar.hits().size(), 2u);
    ASSERT_LT(bar.hits().size(), w.session().comp_data().size());
    bar._next();
    bar_field(bar, "bulkX")->setText(QStringLiteral("0,5"));
    QApplication::processEvents();
    // The images go to the build folder given by TOLVEX_BUILD_DIR, and a failed save fails the
    // test.
    EXPECT_TRUE(w.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/search_hits.png"), "PNG"));

    bar_button(bar, "searchFilter")->click();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/search_filter.png"), "PNG"));
    w.close();
}

} // namespace
} // namespace tolvex::test
