// Undo and redo in the window: for each kind of step, what the window shows
// comes back with Ctrl+Z and goes again with Ctrl+Y, and a save after an
// undo writes the files of the state before the step; the keys in a text
// field, in the conflict dialog and with a search bar open.

#include "ui/main_window.h"
#include "ui/conflict_dialog.h"
#include "ui/detail_panel.h"
#include "ui/entry_table_view.h"
#include "ui/report_pane.h"
#include "ui/search_bar.h"
#include "ui/size_preview_canvas.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_app.h"
#include "tests/support/window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tolvex::test {
namespace {

// Saved values of which Probe's original (7, not 3) and Rack's (2.0, not
// 2.25) differ from the files: two conflicts.
const char* const CONFLICTING_SETTINGS =
    R"({"hull_overrides": {"ShipHulls_A.xml::1": {"original": 7, "new_value": 2}},
        "comp_overrides": {"ComponentDefinitions_W.xml::13::1": {"x_orig": 2.0, "y_orig": null, "x_new": 0.4, "y_new": null}}})";

// Checks that each undoable step in the window is taken back and redone in everything the window
// shows, and that a save after an undo writes the same files as before the step. The fixture
// starts a shown, active window on a source folder, runs an analysis and makes one hand edit, so
// every case begins with one step already in the history. shown() flattens both tables with their
// row marks, the two overview panes and both detail panels into one string, compared before,
// after, undone and redone. Keys go through QTest to the widget given, so the focus decides
// whether Ctrl+Z reaches a text field or the window's undo.
std::string described(const PreviewDrawing& drawing)
{
    std::string out;
    for (const PreviewItem& item : drawing)
        out += item.kind == PreviewItem::Kind::Text ? item.text + ";"
                                                    : std::to_string(item.x1 - item.x0) + "x" +
                                                          std::to_string(item.y1 - item.y0) + ";";
    return out;
}

QStringList rows_of(const EntryTableModel& model)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.cell_text(r, c);
        // A row with cells "a" and "b" and the marks x and y reads "a|b [x,y]"; a row without
        // marks ends in "[]".
        rows << cells.join(QLatin1Char('|')) + QStringLiteral(" [") + row_marks(model, r).join(QLatin1Char(',')) +
                    QLatin1Char(']');
    }
    return rows;
}

QStringList panel_of(const DetailPanel& panel, bool drawing)
{
    // The panel's label comes first, then its original-value labels, its fields and, if asked for,
    // its drawing.
    QStringList texts{detail_label(panel)->text()};
    for (const QLabel* l : detail_originals(panel))
        texts << l->text();
    for (const QLineEdit* f : detail_fields(panel))
        texts << f->text();
    if (drawing)
        texts << QString::fromStdString(described(detail_canvas(panel)->drawing()));
    return texts;
}

// Everything the window shows of the entries, one line each; without the
// size previews, which Reset values empties and its redo draws anew.
std::string shown(TolvexModTool& w, bool drawings = true)
{
    // Both tables, then both overview panes, then the hull and component panels, in a fixed order
    // so the strings compare line by line.
    const QStringList lines = rows_of(*hull_tab(w).model()) + rows_of(*comp_tab(w).model()) +
                              QStringList{overview_panes(w)[0]->toPlainText(), overview_panes(w)[1]->toPlainText()} +
                              panel_of(*hull_tab(w).panel(), drawings) + panel_of(*comp_tab(w).panel(), drawings);
    return lines.join(QLatin1Char('\n')).toStdString();
}

QMap<QString, QByteArray> contents(const QString& folder)
{
    QMap<QString, QByteArray> out;
    // Only files are read, keyed by name, so two save folders compare by their written files.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        out.insert(name, read_file(QDir(folder).filePath(name)));
    return out;
}

class UndoWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        prepare_test_app();
        ASSERT_TRUE(src.isValid() && work.isValid());
        write_file(src.filePath("ShipHulls_A.xml"), THREE_HULLS);
        write_file(src.filePath("ComponentDefinitions_W.xml"), TWO_COMPONENTS);
        cfg = work.filePath(QStringLiteral("tolvex_mod_config.json"));
    }

    void TearDown() override
    {
        if (window && window->conflict_dialog())
            delete window->conflict_dialog();
    }

    TolvexModTool& w() { return *window; }

    // The window, shown and active, after an analysis; with conflicts when
    // the settings file holds conflicting saved values. Corvette is set to
    // 30 by hand, and both panels show an entry.
    void start(bool conflicts = false)
    {
        // Written before the window is built, so the silent load at start reads it and the
        // analysis opens the conflict dialog.
        if (conflicts)
            write_file(cfg, CONFLICTING_SETTINGS);
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TolvexModTool>(std::move(fake), cfg);
        window->show();
        window->activateWindow();
        // Key events are only delivered once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        w().set_setting(SettingField::SrcPath, src.path());
        w()._analyse();
        ASSERT_EQ(bool(w().conflict_dialog()), conflicts);
        hull_tab(w()).load_entry(0);
        // Sets Corvette to 30 through the panel, which records the first undo step; each case then
        // undoes one step beyond it, so Corvette stays at 30.
        detail_field(hull_tab(w()), 0)->setText(QStringLiteral("30"));
        w()._apply(EntryKind::Hull);
        // Entry 1 of the components is Rack, loaded so that the Rack case can edit the panel
        // field.
        comp_tab(w()).load_entry(1);
        // Redraws the reports so the state before each step includes the hand edit.
        w()._rewrite_overview();
    }

    // Saves into a new folder of the test; the files written.
    QMap<QString, QByteArray> save(const QString& name)
    {
        // A new folder name for each save keeps the saves apart, so the files before and after an
        // undo can be compared.
        const QString folder = work.filePath(name);
        w()._do_save(folder);
        return contents(folder);
    }

    void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(widget, key, modifiers);
    }

    QTemporaryDir src;
    QTemporaryDir work;
    QString cfg;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TolvexModTool> window;
};

TEST_F(UndoWindowTest, EachKindOfStepIsUndoneAndRedoneInEverythingTheWindowShows)
{
    struct Case {
        const char* step;
        bool conflicts;
        std::function<void(UndoWindowTest&)> run;
    };
    // Each step text must match what the undo action's label, the status line and the redo label
    // append.
    const Case cases[] = {
        {"Preview", false, [](UndoWindowTest& t) { t.w()._preview(); }},
        {"Recalculate", false,
         [](UndoWindowTest& t) {
             t.w().set_setting(SettingField::HullFrac, QStringLiteral("1/2"));
             t.w()._recalc();
         }},
        {"Reset values", false,
         [](UndoWindowTest& t) {
             // The Yes answer is queued so the confirmation of Reset values goes through.
             t.dialogs->yes_no_answers << true;
             t.w()._reset_values();
         }},
        {"edit of Corvette", false,
         [](UndoWindowTest& t) {
             detail_field(hull_tab(t.w()), 0)->setText(QStringLiteral("7"));
             t.w()._apply(EntryKind::Hull);
         }},
        {"edit of Rack", false,
         [](UndoWindowTest& t) {
             detail_field(comp_tab(t.w()), 0)->setText(QStringLiteral("0.5"));
             t.w()._apply(EntryKind::Comp);
         }},
        {"apply to 2 matches", false,
         [](UndoWindowTest& t) {
             // Corvette and Carrier; the term goes again, so that no row keeps a hit mark.
             SearchBar& bar = *hull_tab(t.w()).search_bar();
             // "c" matches Corvette and Carrier, rows 0 and 2.
             bar_field(bar, "searchField")->setText(QStringLiteral("c"));
             ASSERT_EQ(bar.hits(), (std::vector<int>{0, 2}));
             bar_field(bar, "bulkValue")->setText(QStringLiteral("5"));
             bar_button(bar, "bulkApply")->click();
             bar_field(bar, "searchField")->clear();
         }},
        {"conflict choices", true,
         [](UndoWindowTest& t) {
             conflict_choices(*t.w().conflict_dialog()).at(0).second->setChecked(true);  // Probe: Recalculate
             t.w().conflict_dialog()->apply_choices();
         }},
        {"Load config", false,
         [](UndoWindowTest& t) {
             const QString other = t.work.filePath(QStringLiteral("other.json"));
             write_file(other, CONFLICTING_SETTINGS);
             t.dialogs->file_answers << other;
             t.w()._load_config();
             // Deletes the conflict dialog the conflicting file opened, leaving the loaded values
             // as the step.
             delete t.w().conflict_dialog();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Each case gets a new window; the window is dropped and cfg removed at the end of the
        // loop, so one case's conflicting settings cannot reach the next case's silent load.
        start(c.conflicts);
        const QMap<QString, QByteArray> files_before = save(QStringLiteral("before"));
        ASSERT_FALSE(files_before.isEmpty());
        const std::string before = shown(w());

        c.run(*this);
        ASSERT_EQ(named<QAction>(w(), "undoAction")->text(), QStringLiteral("Undo ") + QLatin1String(c.step));
        ASSERT_TRUE(named<QAction>(w(), "undoAction")->isEnabled());
        EXPECT_FALSE(named<QAction>(w(), "redoAction")->isEnabled());
        w()._rewrite_overview();  // a hand edit leaves the reports as they were
        const std::string after = shown(w());
        // Kept without drawings for the comparisons after the redo.
        const std::string shown_after = shown(w(), false);
        ASSERT_NE(after, before);

        // Shows the hull tab so its table can take the focus that the keys go to.
        notebook(w())->setCurrentIndex(1);
        hull_tab(w()).table()->setFocus();
        press(hull_tab(w()).table(), Qt::Key_Z);
        EXPECT_EQ(shown(w()), before);
        EXPECT_EQ(w().status_text(), QStringLiteral("Undone: ") + QLatin1String(c.step));
        EXPECT_EQ(named<QAction>(w(), "redoAction")->text(), QStringLiteral("Redo ") + QLatin1String(c.step));
        EXPECT_TRUE(hull_tab(w()).table()->hasFocus()) << "the focus stays";
        // The undo must restore the data a save writes, not only what is displayed.
        EXPECT_EQ(save(QStringLiteral("undone")), files_before);

        press(hull_tab(w()).table(), Qt::Key_Y);
        EXPECT_EQ(shown(w(), false), shown_after);
        EXPECT_EQ(w().status_text(), QStringLiteral("Redone: ") + QLatin1String(c.step));
        EXPECT_FALSE(named<QAction>(w(), "redoAction")->isEnabled());
        EXPECT_EQ(named<QAction>(w(), "redoAction")->text(), QStringLiteral("Redo"));
        // Ctrl+Shift+Z with nothing left to redo must leave the display as it is.
        press(hull_tab(w()).table(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // nothing to redo
        EXPECT_EQ(shown(w(), false), shown_after);
        window.reset();
        QFile::remove(cfg);
    }
}

TEST_F(UndoWindowTest, ATextFieldKeepsCtrlZForItsOwnTyping)
{
    start();
    hull_tab(w()).load_entry(1);
    // Types into the panel field of entry 1, which has focus, so Ctrl+Z goes to the field.
    QTest::keyClicks(detail_field(hull_tab(w()), 0), QStringLiteral("45"));
    ASSERT_EQ(detail_field(hull_tab(w()), 0)->text(), QStringLiteral("45"));
    // The field's own undo takes the typing back, and the window's history is left alone.
    press(detail_field(hull_tab(w()), 0), Qt::Key_Z);
    EXPECT_NE(detail_field(hull_tab(w()), 0)->text(), QStringLiteral("45")) << "the field took its typing back";
    EXPECT_EQ(w().session().hull_data()[0].new_value, 30) << "the edit of Corvette stays";
    EXPECT_EQ(named<QAction>(w(), "undoAction")->text(), QStringLiteral("Undo edit of Corvette"));

    // The menu item undoes the step wherever the focus is.
    named<QAction>(w(), "undoAction")->trigger();
    EXPECT_FALSE(w().session().hull_data()[0].new_value);
    EXPECT_FALSE(named<QAction>(w(), "undoAction")->isEnabled());
    EXPECT_EQ(named<QAction>(w(), "undoAction")->text(), QStringLiteral("Undo"));
    EXPECT_EQ(w().status_text(), QStringLiteral("Undone: edit of Corvette"));
}

TEST_F(UndoWindowTest, CtrlZInTheConflictDialogTakesTheLoadedValuesBackAndClosesIt)
{
    start();
    const QString other = work.filePath(QStringLiteral("other.json"));
    write_file(other, CONFLICTING_SETTINGS);
    dialogs->file_answers << other;
    w()._load_config();
    // QPointer becomes null if the undo deletes the dialog, so the check below is valid either
    // way.
    QPointer<ConflictDialog> dialog = w().conflict_dialog();
    ASSERT_TRUE(dialog);
    // The offscreen platform leaves the main window active.
    QApplication::setActiveWindow(dialog.data());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.data()));
    ASSERT_EQ(w().session().hull_data()[1].status, EntryStatus::Conflict);

    press(dialog.data(), Qt::Key_Z);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    // Probe loses the conflict and is New again, while Corvette keeps its 30: only the load step
    // was undone.
    EXPECT_EQ(w().session().hull_data()[1].status, EntryStatus::New);
    EXPECT_EQ(w().session().hull_data()[0].new_value, 30);
    EXPECT_EQ(w().status_text(), QStringLiteral("Undone: Load config"));
}

TEST_F(UndoWindowTest, AnOpenSearchBarMarksTheRowsThatMatchTheRestoredValues)
{
    start();
    notebook(w())->setCurrentIndex(1);
    w()._open_search();
    SearchBar& bar = *hull_tab(w()).search_bar();
    bar_field(bar, "searchField")->setText(QStringLiteral("–"));  // rows without a new value
    // Corvette has 30, so the two matches are rows 1 and 2.
    ASSERT_EQ(bar_info(bar), QStringLiteral("2 matches"));
    // The preview gives every row a new value, so after the redo nothing matches.
    w()._preview();
    hull_tab(w()).table()->setFocus();

    press(hull_tab(w()).table(), Qt::Key_Z);
    EXPECT_EQ(bar_info(bar), QStringLiteral("2 matches"));
    EXPECT_TRUE(hull_tab(w()).model()->search_hit(1));
    EXPECT_TRUE(hull_tab(w()).model()->search_hit(2));
    EXPECT_FALSE(hull_tab(w()).model()->search_hit(0));
    press(hull_tab(w()).table(), Qt::Key_Y);
    EXPECT_EQ(bar_info(bar), QStringLiteral("No matches"));
    EXPECT_FALSE(hull_tab(w()).model()->search_hit(1));

    // Open behind the other tab, the bar follows as well.
    notebook(w())->setCurrentIndex(2);
    // The undo comes from the component table, yet the open bar of the hull tab recounts its
    // matches too.
    press(comp_tab(w()).table(), Qt::Key_Z);
    EXPECT_EQ(bar_info(bar), QStringLiteral("2 matches"));
    EXPECT_EQ(bar.hits(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(hull_tab(w()).model()->search_hit(1));
}

TEST_F(UndoWindowTest, AnAnalysisAndResetConfigEndTheHistory)
{
    start();
    w()._preview();
    ASSERT_TRUE(named<QAction>(w(), "undoAction")->isEnabled());
    // The analysis empties the history, so the undo action is disabled and its label is plain
    // again.
    w()._analyse();
    EXPECT_FALSE(named<QAction>(w(), "undoAction")->isEnabled());
    EXPECT_EQ(named<QAction>(w(), "undoAction")->text(), QStringLiteral("Undo"));

    w()._preview();
    dialogs->yes_no_answers << true;
    // Reset config empties the history as well, leaving both undo and redo disabled.
    w()._reset_config();
    EXPECT_FALSE(named<QAction>(w(), "undoAction")->isEnabled());
    EXPECT_FALSE(named<QAction>(w(), "redoAction")->isEnabled());
}

} // namespace
} // namespace tolvex::test
