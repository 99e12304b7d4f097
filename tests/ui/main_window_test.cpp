// The main window: its construction and the commands of the overview tab,
// run end to end over a small source folder with recorded dialogs.

#include "core/data/file_writer.h"
#include "ui/factor_combo.h"
#include "ui/main_window.h"
#include "ui/report_pane.h"
#include "ui/theme.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/offscreen_screens.h"
#include "tests/support/test_app.h"
#include "tests/support/test_files.h"
#include "tests/support/window_test_support.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvex::test {
namespace {

using namespace theme;

// Two ship hulls, sizes 36 and 3. At the default factor of 1/6 the tests below expect 6 and 1, so
// 0.5 is shown and saved as 1. At 0.25 they expect 1 for the 3.
const char* const HULLS_A =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<ShipHullList>\n"
    "  <ShipHull>\n"
    "    <Name>Corvette</Name>\n"
    "    <DisplaySize>36</DisplaySize>\n"
    "  </ShipHull>\n"
    "  <ShipHull>\n"
    "    <Name>Probe</Name>\n"
    "    <DisplaySize>3</DisplaySize>\n"
    "  </ShipHull>\n"
    "</ShipHullList>\n";

// The single hull of the second file. Files are read in name order, so Carrier is hull entry 2,
// after the two entries of ShipHulls_A.xml. At 1/6 its 120 becomes 20; at 0.25 it becomes 30.
const char* const HULLS_B =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<ShipHullList>\n"
    "  <ShipHull>\n"
    "    <Name>Carrier</Name>\n"
    "    <DisplaySize>120</DisplaySize>\n"
    "  </ShipHull>\n"
    "</ShipHullList>\n";

// Two weapon components. Laser has X and Y. Rack has only X, so its new Y stays absent ("–") and
// no Y element is written for it. At 1/6 the tests expect 0.75 → 0.12, 1.0 → 0.17 and 2.25 → 0.38,
// each kept to two decimals.
const char* const COMPS =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<ComponentDefinitionList>\n"
    "  <ComponentDefinition>\n"
    "    <ComponentId>12</ComponentId>\n"
    "    <Name>Laser</Name>\n"
    "    <BodyScaling>\n"
    "      <X>0.75</X>\n"
    "      <Y>1.0</Y>\n"
    "    </BodyScaling>\n"
    "  </ComponentDefinition>\n"
    "  <ComponentDefinition>\n"
    "    <ComponentId>13</ComponentId>\n"
    "    <Name>Rack</Name>\n"
    "    <BodyScaling>\n"
    "      <X>2.25</X>\n"
    "    </BodyScaling>\n"
    "  </ComponentDefinition>\n"
    "</ComponentDefinitionList>\n";

// The status after analysing the three files written in SetUp: two ship hull files with 2 + 1
// entries, and one component file with 2 entries. analyse() asserts it, and later tests compare
// against it to show that a failed command left the status alone.
const char* const ANALYSIS_STATUS =
    "Analysis: 2 ShipHull files (3 entries)  ·  1 ComponentDef files (2 entries)";

// Menu items and tab titles double "&" so that it shows; this undoes it.
QString shown(QString text) { return text.replace(QStringLiteral("&&"), QStringLiteral("&")); }

// Builds the expected record of one dialog from its kind, title and text, with the remaining three
// fields left empty. Tests compare it with what FakeDialogs recorded, so those fields must also be
// empty in the recorded call for the comparison to match.
DialogCall box(const char* kind, const QString& title, const QString& text)
{
    return {QString::fromLatin1(kind), title, text, {}, {}, {}};
}

// The box that Preview, Recalculate, Reset values, Save and Save as… show when neither list has
// entries.
DialogCall note_box()
{
    return box("information", QStringLiteral("Note"), QStringLiteral("Please analyze first."));
}

// Each test gets three fresh temporary folders: src holds the three source files, dst is the empty
// save target, and cfg holds the settings file. It also gets a new window whose dialogs are
// recorded instead of shown. Planned answers go into dialogs before a command is pressed; recorded
// calls are read afterwards.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must run before any widget is built, because the window below is a widget.
        prepare_test_app();
        ASSERT_TRUE(src.isValid());
        ASSERT_TRUE(dst.isValid());
        // The names matter: the window sorts files by name and tells ship hull files from
        // component files. Entry indexes in the tests depend on that order.
        write_file(src.filePath("ShipHulls_A.xml"), HULLS_A);
        write_file(src.filePath("ShipHulls_B.xml"), HULLS_B);
        write_file(src.filePath("ComponentDefinitions_W.xml"), COMPS);
        // The raw pointer is taken before the unique_ptr is moved into the window, so the tests
        // can still plan answers and read recorded calls through it.
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        // A settings file of the test's own, never the one beside the program.
        window = std::make_unique<TolvexModTool>(std::move(fake), cfg.filePath(QStringLiteral("settings.json")));
    }

    // Only valid after SetUp has built the window.
    TolvexModTool& w() { return *window; }

    // Matches the full button text exactly, for example "Save as…" with its single ellipsis
    // character, and returns the first match. A missing button is recorded as a test failure and
    // gives nullptr.
    QPushButton* button(const QString& text)
    {
        for (QPushButton* b : w().findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    // Clicking runs the command synchronously, so its dialogs and status are in place when press
    // returns.
    void press(const char* text) { button(QString::fromUtf8(text))->click(); }

    // The shared first step of most tests: analyse the src folder, check the standard status, then
    // clear the recorded dialogs so each test's expectations start from an empty list. An ASSERT
    // here returns only from this helper, not from the calling test.
    void analyse()
    {
        w().set_setting(SettingField::SrcPath, src.path());
        press("Analyze");
        ASSERT_EQ(w().status_text(), QString::fromUtf8(ANALYSIS_STATUS));
        dialogs->calls.clear();
    }

    // Looks the column up by its model name, such as "neu" for the new size, and reads the shown
    // text. Absent values are "–".
    QString hull_cell(int row, const char* column)
    {
        return hull_tab(w()).model()->cell_text(row, hull_tab(w()).model()->column_of(column));
    }
    // Component columns are named per axis, for example "x_neu" and "y_neu".
    QString comp_cell(int row, const char* column)
    {
        return comp_tab(w()).model()->cell_text(row, comp_tab(w()).model()->column_of(column));
    }

    // Members are destroyed in reverse order of declaration, so window goes before the three
    // folders it may still point into.
    QTemporaryDir src;
    QTemporaryDir dst;
    QTemporaryDir cfg;
    // Set in SetUp and owned through window; never delete it here.
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TolvexModTool> window;
};

// The window opens at 1280 × 860 where that fits; on a smaller screen it
// is shrunk to the screen's free area, never below 900 × 600, and placed
// inside that area, so that its lower part and the status line are not off
// the screen.
TEST(MainWindowPlacement, OpensWithinTheScreensFreeArea)
{
    // No fixture here: each case builds its own window on a chosen screen.
    prepare_test_app();
    struct Case {
        const char* screen;
        bool fits;  // 1280 × 860 and the frame fit on it
    };
    // nullptr stands for the primary screen, which is expected to hold 1280 × 860 and the frame.
    // The two named screens come from offscreen_screens.h and are too small for that.
    for (const Case c : {Case{nullptr, true}, Case{LAPTOP_SCREEN, false}, Case{TINY_SCREEN, false}}) {
        SCOPED_TRACE(c.screen ? c.screen : "primary");
        // Falls back to the primary screen. For a named case, the next assertion then catches a
        // screen that was not set up.
        QScreen* screen = QGuiApplication::primaryScreen();
        for (QScreen* s : QGuiApplication::screens())
            if (c.screen && s->name() == QLatin1String(c.screen))
                screen = s;
        ASSERT_TRUE(!c.screen || screen->name() == QLatin1String(c.screen)) << "see offscreen_screens.h";
        // The available geometry leaves out areas the platform reserves, such as a task bar, so
        // the window is checked against what is really free.
        const QRect area = screen->availableGeometry();

        // A fresh settings file per case, so one case's saved size or place cannot carry into the
        // next.
        QTemporaryDir cfg;
        TolvexModTool window(std::make_unique<FakeDialogs>(), cfg.filePath(QStringLiteral("settings.json")));
        // Moved 60 × 40 into the free area before show. A window that fits must stay exactly
        // there.
        window.move(area.topLeft() + QPoint(60, 40));
        window.show();
        // Lets the window manager apply the size and frame before any geometry is read.
        QApplication::processEvents();
        // The frame thickness on each side, from the gap between the client geometry and the frame
        // geometry.
        const QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                             window.geometry().top() - window.frameGeometry().top(),
                             window.frameGeometry().right() - window.geometry().right(),
                             window.frameGeometry().bottom() - window.geometry().bottom());
        if (c.fits) {
            EXPECT_EQ(window.size(), QSize(1280, 860));
            EXPECT_EQ(window.pos(), area.topLeft() + QPoint(60, 40)) << "a window that fits stays where it is";
            continue;
        }
        // The largest client size whose frame still fits the free area.
        const QSize room = area.size().shrunkBy(frame);
        // Expected size: 1280 × 860 shrunk to the room, then raised to at least 900 × 600. For a
        // room of 1000 × 700 that gives 1000 × 700; for a room of 800 × 500 it gives 900 × 600,
        // larger than the screen.
        EXPECT_EQ(window.size(), QSize(1280, 860).boundedTo(room).expandedTo(QSize(900, 600)));
        EXPECT_GE(window.height(), 600);
        // When the window fits, the whole frame and the status line must lie inside the free area.
        // When the 900 × 600 floor made it too large, it is instead pinned to the area's top left
        // corner.
        if (window.width() <= room.width() && window.height() <= room.height()) {
            EXPECT_TRUE(area.contains(window.frameGeometry()))
                << window.frameGeometry().x() << "," << window.frameGeometry().y();
            const QRect status(status_line(window)->mapToGlobal(QPoint()), status_line(window)->size());
            EXPECT_TRUE(area.contains(status));
        } else {
            EXPECT_EQ(window.frameGeometry().topLeft(), area.topLeft()) << "too large: from the top left corner";
        }
        // Closed so the next case starts without this window on screen.
        window.close();
    }
}

TEST_F(MainWindowTest, WindowFrameMenusAndKeys)
{
    // Qt shows the "[*]" placeholder only while the window is marked modified, so the title reads
    // without it here.
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Tolvex Mod Tool  v7[*]"));  // the mark of unkept work
    EXPECT_FALSE(w().isWindowModified());
    EXPECT_EQ(w().size(), QSize(1280, 860));
    EXPECT_EQ(w().minimumSize(), QSize(900, 600));

    QStringList menus;
    QList<QStringList> items;
    // Every top-level menu entry is expected to carry a submenu; its items are flattened to their
    // shown texts.
    for (QAction* menu_action : w().menuBar()->actions()) {
        menus << menu_action->text();
        QStringList labels;
        for (QAction* a : menu_action->menu()->actions())
            labels << (a->isSeparator() ? QStringLiteral("---") : shown(a->text()));
        items << labels;
    }
    EXPECT_EQ(menus, (QStringList{"File", "Edit", "Help"}));
    ASSERT_EQ(items.size(), 3);
    // The key names, padded with spaces, are part of the item text.
    EXPECT_EQ(items[0], (QStringList{QStringLiteral("Save config    Ctrl+S"), QStringLiteral("Load config"),
                                     QStringLiteral("Reset config"), QStringLiteral("---"),
                                     QStringLiteral("Exit               Alt+F4")}));
    EXPECT_EQ(items[1], (QStringList{QStringLiteral("Undo"), QStringLiteral("Redo")}));
    EXPECT_EQ(items[2], (QStringList{QStringLiteral("Shortcuts & usage"), QStringLiteral("About Tolvex Mod Tool")}));
    // The key names of File and Help are plain text, not bound to the menu
    // items; Undo and Redo carry their keys, and start disabled.
    const QList<QAction*> menu_actions = w().menuBar()->actions();
    // File (index 0) and Help (index 2) only name keys in their texts. The real Ctrl+S is the
    // separate application shortcut counted below, so no key is bound twice.
    for (QAction* menu_action : {menu_actions[0], menu_actions[2]})
        for (QAction* a : menu_action->menu()->actions())
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
    // Found by object name, as with the other named<> lookups. Redo takes both common key
    // sequences, Ctrl+Shift+Z and Ctrl+Y.
    EXPECT_EQ(named<QAction>(w(), "undoAction")->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))});
    EXPECT_EQ(named<QAction>(w(), "redoAction")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}));
    EXPECT_FALSE(named<QAction>(w(), "undoAction")->isEnabled());
    EXPECT_FALSE(named<QAction>(w(), "redoAction")->isEnabled());

    QStringList keys;
    // ApplicationShortcut lets these keys work whichever child widget has focus; the focus test
    // below relies on this.
    for (QShortcut* s : w().findChildren<QShortcut*>()) {
        EXPECT_EQ(s->context(), Qt::ApplicationShortcut);
        keys << s->key().toString();
    }
    // findChildren gives no useful order, so the list is sorted before comparing.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"Ctrl+F", "Ctrl+S", "F3"}));

    QStringList tabs;
    for (int i = 0; i < notebook(w())->count(); ++i)
        tabs << shown(notebook(w())->tabText(i));
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("  Overview & bulk changes  "),
                                 QStringLiteral("  ShipHulls – individual values  "),
                                 QStringLiteral("  ComponentDefs – individual values  ")}));
    // Tab 0 is the overview. Tabs 1 and 2 must be the very widgets that hull_tab and comp_tab
    // return, so that cell reads and selections in the tests act on what is shown.
    EXPECT_EQ(notebook(w())->widget(1), &hull_tab(w()));
    EXPECT_EQ(notebook(w())->widget(2), &comp_tab(w()));
    EXPECT_EQ(hull_tab(w()).table()->model(), hull_tab(w()).model());
    EXPECT_EQ(comp_tab(w()).table()->model(), comp_tab(w()).model());
}

TEST_F(MainWindowTest, InitialStateAndTexts)
{
    // A fresh settings file: both paths are empty and both factors are "1/6".
    EXPECT_EQ(w().setting(SettingField::SrcPath), QString());
    EXPECT_EQ(w().setting(SettingField::DstPath), QString());
    EXPECT_EQ(w().setting(SettingField::HullFrac), QStringLiteral("1/6"));
    EXPECT_EQ(w().setting(SettingField::CompFrac), QStringLiteral("1/6"));
    EXPECT_EQ(w().setting(SettingField::HullCustom), QString());
    EXPECT_EQ(w().setting(SettingField::CompCustom), QString());
    EXPECT_TRUE(w().session().hull_data().empty());
    EXPECT_TRUE(w().session().comp_data().empty());
    EXPECT_FALSE(hull_tab(w()).selected().has_value());
    EXPECT_FALSE(comp_tab(w()).selected().has_value());
    // Before any analysis the status shows the hint in the dim colour.
    EXPECT_EQ(w().status_text(), QStringLiteral("Enter paths → Analyze"));
    EXPECT_EQ(w().status_color(), QLatin1String(TEXT_DIM));
    EXPECT_EQ(notebook(w())->currentIndex(), 0);

    QStringList labels;
    // Collects the text of every label in the window, including those inside the tabs.
    for (QLabel* l : w().findChildren<QLabel*>())
        labels << l->text();
    // Each of these labels must appear exactly once; "or:" and the example text appear once per
    // factor row, so twice.
    for (const char* text : {"Tolvex Mod Tool  v7", "Source data:", "Target folder:", "ShipHulls – factor:",
                             "Weapons (BodyScaling) – factor:", "ShipHulls", "ComponentDefs"})
        EXPECT_EQ(labels.count(QString::fromUtf8(text)), 1) << text;
    EXPECT_EQ(labels.count(QStringLiteral("or:")), 2);
    EXPECT_EQ(labels.count(QStringLiteral("(e.g. 0.25 or 1/4)")), 2);

    EXPECT_EQ(named<QPushButton>(w(), "srcBrowse")->text(), QStringLiteral("…"));
    EXPECT_EQ(named<QPushButton>(w(), "dstBrowse")->text(), QStringLiteral("…"));

    // The ten fraction choices, and "1/6" picked.
    QStringList choices;
    // Nine fixed fractions followed by "Custom value" at index 9. Index 4 is "1/6", the default.
    for (int i = 0; i < named<FactorCombo>(w(), "hullFactor")->count(); ++i)
        choices << named<FactorCombo>(w(), "hullFactor")->itemText(i);
    EXPECT_EQ(choices, (QStringList{"1/2", "1/3", "1/4", "1/5", "1/6", "1/7", "1/8", "1/10", "1/12",
                                    "Custom value"}));
    // Not editable: any other factor goes through the custom field, or appears through set_setting
    // without being added as a choice.
    EXPECT_FALSE(named<FactorCombo>(w(), "hullFactor")->isEditable());
    EXPECT_EQ(named<FactorCombo>(w(), "hullFactor")->currentIndex(), 4);

    // Overview panes: empty, monospaced, both scrollbars shown.
    for (ReportPane* pane : overview_panes(w())) {
        EXPECT_TRUE(pane->toPlainText().isEmpty());
        EXPECT_TRUE(QFontInfo(pane->font()).fixedPitch());
        EXPECT_EQ(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(pane->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
}

// Horizontal position of the widget's top left corner in window coordinates, so widgets in
// different layouts can be compared.
int x_in(QWidget* window, QWidget* widget) { return widget->mapTo(window, QPoint()).x(); }

TEST_F(MainWindowTest, HeaderLegendsAndButtonRowInOrder)
{
    // Layout positions are only final once the window has been shown and events processed.
    w().show();
    QApplication::processEvents();

    // The command buttons must run left to right in this order. Comparing the list with itself as
    // a set catches two buttons stacked at the same x.
    QList<int> xs;
    for (const char* text : {"Analyze", "Preview", "Save", "Save as…", "Recalculate", "Reset values"})
        xs << x_in(&w(), button(QString::fromUtf8(text)));
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_EQ(xs.size(), QSet<int>(xs.begin(), xs.end()).size());

    // The three legend labels share the object name "legend" and are put in left-to-right order
    // before their texts are compared.
    QList<QLabel*> legends = w().findChildren<QLabel*>(QStringLiteral("legend"));
    std::sort(legends.begin(), legends.end(), [this](QLabel* a, QLabel* b) {
        return x_in(&w(), a) < x_in(&w(), b);
    });
    QStringList texts;
    for (QLabel* l : legends)
        texts << l->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("● Normal"), QStringLiteral("● Conflict"), QStringLiteral("● New")}));
    // Checked after the texts so that a wrong count still shows which legends were found.
    ASSERT_EQ(legends.size(), 3);
    EXPECT_TRUE(legends[0]->styleSheet().contains(QLatin1String(TEXT_DIM)));
    EXPECT_TRUE(legends[1]->styleSheet().contains(QLatin1String(FG_CONFLICT)));
    EXPECT_TRUE(legends[2]->styleSheet().contains(QLatin1String(FG_NEW)));
    // At the right end: 12 pixels after "● New", then the header's margin of 18.
    const int right_edge = legends[2]->mapTo(&w(), QPoint(legends[2]->width(), 0)).x();
    EXPECT_EQ(right_edge, w().width() - 18 - 12);
    w().close();
}

TEST_F(MainWindowTest, FactorDropDownShowsAnyTextWithoutMakingItAChoice)
{
    // A text that is not one of the ten choices is still shown and returned by setting(), yet the
    // list keeps its 10 items.
    w().set_setting(SettingField::HullFrac, QStringLiteral("0.3"));
    EXPECT_EQ(w().setting(SettingField::HullFrac), QStringLiteral("0.3"));
    EXPECT_EQ(named<FactorCombo>(w(), "hullFactor")->count(), 10);
    EXPECT_EQ(named<FactorCombo>(w(), "hullFactor")->findText(QStringLiteral("0.3")), -1);

    w().set_setting(SettingField::HullFrac, QStringLiteral("1/4"));
    EXPECT_EQ(w().setting(SettingField::HullFrac), QStringLiteral("1/4"));
    // A text that matches a choice selects it: "1/4" is the third item.
    EXPECT_EQ(named<FactorCombo>(w(), "hullFactor")->currentIndex(), 2);

    // Commands read the shown text as the factor.
    analyse();
    // Set after analyse, because analyse presses Analyze and the command reads the shown text when
    // it runs. 0.3 shows as 0.3000 and the weapon factor stays 1/6, shown as 0.1667.
    w().set_setting(SettingField::HullFrac, QStringLiteral("0.3"));
    press("Preview");
    EXPECT_EQ(w().status_text(), QStringLiteral("Preview: Hull 0.3000  ·  Weapons 0.1667"));

    // Picking a choice replaces a shown foreign text.
    w().set_setting(SettingField::CompFrac, QString());
    EXPECT_EQ(w().setting(SettingField::CompFrac), QString());
    // Choosing an item through the combo replaces the empty text with that item's text.
    named<FactorCombo>(w(), "compFactor")->setCurrentIndex(9);
    EXPECT_EQ(w().setting(SettingField::CompFrac), QStringLiteral("Custom value"));
}

TEST_F(MainWindowTest, FolderButtonsReplaceTheFieldOnPickAndKeepItOnCancel)
{
    // The blanks are kept to show that a cancelled pick leaves the field exactly as it was, not
    // trimmed.
    w().set_setting(SettingField::SrcPath, QStringLiteral("  old path  "));
    // FakeDialogs treats an empty folder_answers queue as a cancel.
    named<QPushButton>(w(), "srcBrowse")->click();  // no planned answer: cancelled
    EXPECT_EQ(w().setting(SettingField::SrcPath), QStringLiteral("  old path  "));

    // Planned answers are used one per folder dialog, in order.
    dialogs->folder_answers.append(QStringLiteral("/data/mods"));
    named<QPushButton>(w(), "srcBrowse")->click();
    EXPECT_EQ(w().setting(SettingField::SrcPath), QStringLiteral("/data/mods"));

    dialogs->folder_answers.append(QStringLiteral("/data/out"));
    named<QPushButton>(w(), "dstBrowse")->click();
    EXPECT_EQ(w().setting(SettingField::DstPath), QStringLiteral("/data/out"));
    EXPECT_EQ(w().setting(SettingField::SrcPath), QStringLiteral("/data/mods"));

    // The chooser has no title.
    ASSERT_EQ(dialogs->calls.size(), 3);
    for (const DialogCall& c : dialogs->calls)
        EXPECT_EQ(c, box("folder", QString(), QString()));
}

TEST_F(MainWindowTest, ExitClosesWithoutAsking)
{
    w().show();
    QAction* exit = nullptr;
    // Exit is found by the start of its text in the File menu, because the full text also holds
    // its padded key name.
    for (QAction* a : w().menuBar()->actions().constFirst()->menu()->actions())
        if (a->text().startsWith(QStringLiteral("Exit")))
            exit = a;
    ASSERT_NE(exit, nullptr);
    // Triggering Exit must close without any question, even though the window was never saved.
    exit->trigger();
    EXPECT_FALSE(w().isVisible());
    EXPECT_TRUE(dialogs->calls.isEmpty());
}

TEST_F(MainWindowTest, CommandsThatNeedEntriesSayAnalyzeFirst)
{
    // Each command gets a yes answer, a folder answer and a target folder planned. Only the
    // missing entries can stop it, so the note box must be the one and only dialog.
    for (const char* command : {"Preview", "Recalculate", "Reset values", "Save", "Save as…"}) {
        dialogs->calls.clear();
        dialogs->yes_no_answers = {true};
        dialogs->folder_answers = {dst.path()};
        w().set_setting(SettingField::DstPath, dst.path());
        press(command);
        EXPECT_EQ(dialogs->calls, QList<DialogCall>{note_box()}) << command;
        EXPECT_EQ(w().status_text(), QStringLiteral("Enter paths → Analyze")) << command;
    }
    // None of the five commands wrote anything.
    EXPECT_TRUE(QDir(dst.path()).isEmpty());

    // Also after an analysis that found no entries.
    QTemporaryDir empty;
    // A folder with no source files still counts as valid; the analysis succeeds with zero counts.
    w().set_setting(SettingField::SrcPath, empty.path());
    press("Analyze");
    EXPECT_EQ(w().status_text(),
              QStringLiteral("Analysis: 0 ShipHull files (0 entries)  ·  0 ComponentDef files (0 entries)"));
    // With no entries the hull pane shows only its header row and the count line.
    EXPECT_EQ(overview_panes(w())[0]->toPlainText(),
              QStringLiteral("  Ship                                          Size\n\n  0 entries"));
    dialogs->calls.clear();
    press("Preview");
    EXPECT_EQ(dialogs->calls, QList<DialogCall>{note_box()});

    // One list with entries is enough: a folder of ship hull files only.
    ASSERT_TRUE(QFile::remove(src.filePath("ComponentDefinitions_W.xml")));
    w().set_setting(SettingField::SrcPath, src.path());
    press("Analyze");
    ASSERT_TRUE(w().session().comp_data().empty());
    dialogs->calls.clear();
    press("Preview");
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_EQ(w().status_text(), QStringLiteral("Preview: Hull 0.1667  ·  Weapons 0.1667"));
    // The first hull's 36 at the default factor of 1/6.
    EXPECT_EQ(w().session().hull_data()[0].new_value, 6);
}

TEST_F(MainWindowTest, AnalyseReadsTheFolderAndFillsTablesAndPanes)
{
    // Blanks around the path are ignored when the folder is read, but, as checked below, the field
    // keeps them.
    w().set_setting(SettingField::SrcPath, QStringLiteral("  ") + src.path() + QStringLiteral(" "));
    press("Analyze");
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_EQ(w().status_text(), QString::fromUtf8(ANALYSIS_STATUS));
    EXPECT_EQ(w().status_color(), QLatin1String(ACCENT2));
    // The field keeps its blanks.
    EXPECT_EQ(w().setting(SettingField::SrcPath), QStringLiteral("  ") + src.path() + QStringLiteral(" "));

    // Three hull entries from two files and two component entries from one file, in file-name
    // order, then in order within each file.
    ASSERT_EQ(w().session().hull_data().size(), 3u);
    ASSERT_EQ(w().session().comp_data().size(), 2u);
    EXPECT_EQ(w().session().hull_data()[2].label(), "ShipHulls_B.xml / Carrier");  // files in name order
    EXPECT_EQ(hull_tab(w()).model()->rowCount(), 3);
    EXPECT_EQ(comp_tab(w()).model()->rowCount(), 2);
    // Analyze only reads values. New values stay absent until Preview.
    EXPECT_EQ(hull_cell(0, "neu"), QStringLiteral("–"));
    EXPECT_TRUE(overview_panes(w())[0]->toPlainText().startsWith(QStringLiteral("  Ship ")));
    EXPECT_TRUE(overview_panes(w())[0]->toPlainText().endsWith(QStringLiteral("  3 entries")));
    // The component pane names its file in a shortened form, not the full file name.
    EXPECT_TRUE(overview_panes(w())[1]->toPlainText().contains(QStringLiteral("Comp.Def._W.xml")));
    EXPECT_TRUE(overview_panes(w())[1]->toPlainText().endsWith(QStringLiteral("  2 entries")));
}

TEST_F(MainWindowTest, OverviewPaneWithTheFocusLeavesTheWindowKeysAlone)
{
    // The window must be active for application shortcuts to reach it through key events.
    w().show();
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    analyse();
    ReportPane* pane = overview_panes(w())[0];
    pane->setFocus();
    ASSERT_TRUE(pane->hasFocus());

    const QList<QShortcut*> shortcuts = w().findChildren<QShortcut*>();
    ASSERT_EQ(shortcuts.size(), 3);
    // Each of the three shortcuts must fire once while the read-only pane has the focus, so the
    // pane must not consume those keys.
    for (QShortcut* s : shortcuts) {
        QSignalSpy activated(s, &QShortcut::activated);
        QTest::keySequence(pane, s->key());
        EXPECT_EQ(activated.count(), 1) << s->key().toString().toStdString();
    }
    // Select all stays with the pane.
    QTest::keySequence(pane, QKeySequence::SelectAll);
    EXPECT_EQ(pane->selected_text(), pane->toPlainText());
}

TEST_F(MainWindowTest, AnalyseWithoutAValidSourceFolderChangesNothing)
{
    analyse();
    // A new value is set first, so the loop can show that a rejected Analyze does not reload the
    // session and drop it.
    edit_hull(w().session(), 0, [](HullEntry& e) { e.new_value = 5; });
    const QString pane = overview_panes(w())[0]->toPlainText();

    // An empty path, blanks only, a file instead of a folder, and a path that does not exist. Each
    // must give the same error box.
    for (const QString& path : {QString(), QStringLiteral("   "), src.filePath("ShipHulls_A.xml"),
                                src.filePath("missing")}) {
        dialogs->calls.clear();
        w().set_setting(SettingField::SrcPath, path);
        press("Analyze");
        EXPECT_EQ(dialogs->calls, QList<DialogCall>{box("error", QStringLiteral("Error"),
                                                        QStringLiteral("Please provide a valid source folder."))})
            << path.toStdString();
    }
    ASSERT_EQ(w().session().hull_data().size(), 3u);
    EXPECT_EQ(w().session().hull_data()[0].new_value, 5);
    EXPECT_EQ(overview_panes(w())[0]->toPlainText(), pane);
    EXPECT_EQ(w().status_text(), QString::fromUtf8(ANALYSIS_STATUS));
}

TEST_F(MainWindowTest, PreviewThenSaveWritesTheNewValues)
{
    analyse();
    // Selected first, to show that Preview updates the rows in place and keeps the selection.
    hull_tab(w()).table()->select_row(1);
    press("Preview");
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_EQ(w().status_text(), QStringLiteral("Preview: Hull 0.1667  ·  Weapons 0.1667"));
    EXPECT_EQ(w().status_color(), QLatin1String(ACCENT));
    // 36 / 6 = 6 and 3 / 6 = 0.5, shown as 1. Rack's 2.25 / 6 = 0.375 shows as 0.38, and Rack has
    // no Y, so it stays "–".
    EXPECT_EQ(hull_cell(0, "neu"), QStringLiteral("6"));
    EXPECT_EQ(hull_cell(1, "neu"), QStringLiteral("1"));
    EXPECT_EQ(comp_cell(1, "x_neu"), QStringLiteral("0.38"));
    EXPECT_EQ(comp_cell(1, "y_neu"), QStringLiteral("–"));
    EXPECT_EQ(hull_tab(w()).table()->selected_row(), 1);  // rows were updated in place
    // After a preview the panes switch to a layout with before and after columns.
    EXPECT_TRUE(overview_panes(w())[0]->toPlainText().contains(QStringLiteral("Before")));
    EXPECT_TRUE(overview_panes(w())[1]->toPlainText().contains(QStringLiteral("X before")));

    // Two folder levels that do not exist yet; Save must create both.
    const QString folder = dst.filePath("out/mods");  // two missing levels
    // The blanks around the path are dropped: the question, the Done box and the status all name
    // the folder without them.
    w().set_setting(SettingField::DstPath, QStringLiteral(" ") + folder + QStringLiteral("  "));
    // One yes, for the save question.
    dialogs->yes_no_answers = {true};
    press("Save");
    EXPECT_EQ(dialogs->calls,
              (QList<DialogCall>{box("question", QStringLiteral("Save"), QStringLiteral("Write files to\n") + folder + "?"),
                                 box("information", QStringLiteral("Done"),
                                     QStringLiteral("3 file(s) saved to:\n") + folder)}));
    EXPECT_EQ(w().status_text(), QStringLiteral("3 file(s) → ") + folder);
    EXPECT_EQ(w().status_color(), QLatin1String(ACCENT2));

    // Written files use single quotes in the XML declaration, have no final line end and use the
    // platform's line ends. Only the changed values differ from the source.
    EXPECT_EQ(read_file(folder + "/ShipHulls_A.xml"),
              with_platform_line_ends("<?xml version='1.0' encoding='utf-8'?>\n"
                                      "<ShipHullList>\n"
                                      "  <ShipHull>\n"
                                      "    <Name>Corvette</Name>\n"
                                      "    <DisplaySize>6</DisplaySize>\n"
                                      "  </ShipHull>\n"
                                      "  <ShipHull>\n"
                                      "    <Name>Probe</Name>\n"
                                      "    <DisplaySize>1</DisplaySize>\n"
                                      "  </ShipHull>\n"
                                      "</ShipHullList>"));
    EXPECT_EQ(read_file(folder + "/ShipHulls_B.xml"),
              with_platform_line_ends("<?xml version='1.0' encoding='utf-8'?>\n"
                                      "<ShipHullList>\n"
                                      "  <ShipHull>\n"
                                      "    <Name>Carrier</Name>\n"
                                      "    <DisplaySize>20</DisplaySize>\n"
                                      "  </ShipHull>\n"
                                      "</ShipHullList>"));
    // 0.75 / 6 = 0.125 is written as 0.12, 1.0 / 6 as 0.17, and 2.25 / 6 = 0.375 as 0.38. Rack
    // still has no Y element.
    EXPECT_EQ(read_file(folder + "/ComponentDefinitions_W.xml"),
              with_platform_line_ends("<?xml version='1.0' encoding='utf-8'?>\n"
                                      "<ComponentDefinitionList>\n"
                                      "  <ComponentDefinition>\n"
                                      "    <ComponentId>12</ComponentId>\n"
                                      "    <Name>Laser</Name>\n"
                                      "    <BodyScaling>\n"
                                      "      <X>0.12</X>\n"
                                      "      <Y>0.17</Y>\n"
                                      "    </BodyScaling>\n"
                                      "  </ComponentDefinition>\n"
                                      "  <ComponentDefinition>\n"
                                      "    <ComponentId>13</ComponentId>\n"
                                      "    <Name>Rack</Name>\n"
                                      "    <BodyScaling>\n"
                                      "      <X>0.38</X>\n"
                                      "    </BodyScaling>\n"
                                      "  </ComponentDefinition>\n"
                                      "</ComponentDefinitionList>"));
    // The source files stay as they were.
    EXPECT_EQ(read_file(src.filePath("ShipHulls_A.xml")), QByteArray(HULLS_A));
}

TEST_F(MainWindowTest, PreviewFillsOnlyAbsentValues)
{
    analyse();
    // Marked manual with a value set, so Preview must leave it alone.
    edit_hull(w().session(), 0, [](HullEntry& e) { e.new_value = 50; e.manual = true; });
    // Only the Y of the first component is set; its X is still absent and will be filled.
    edit_comp(w().session(), 0, [](ComponentEntry& e) { e.y_new = 9.0; });
    // HullFrac stays at "1/6", yet the status shows 0.2500: the non-empty custom field takes
    // precedence over the drop-down.
    w().set_setting(SettingField::HullCustom, QStringLiteral("0.25"));
    press("Preview");
    EXPECT_EQ(w().status_text(), QStringLiteral("Preview: Hull 0.2500  ·  Weapons 0.1667"));
    EXPECT_EQ(w().session().hull_data()[0].new_value, 50);
    // Carrier's 120 × 0.25 = 30, filled because it was absent.
    EXPECT_EQ(w().session().hull_data()[2].new_value, 30);
    // Laser's absent X is filled at 1/6, giving 0.12, while its Y keeps the 9.0 set above.
    EXPECT_EQ(w().session().comp_data()[0].x_new, 0.12);
    EXPECT_EQ(w().session().comp_data()[0].y_new, 9.0);
    EXPECT_EQ(hull_cell(0, "neu"), QStringLiteral("50"));

    // A second Preview with another factor changes none of them.
    w().set_setting(SettingField::HullCustom, QStringLiteral("1/2"));
    press("Preview");
    EXPECT_EQ(w().status_text(), QStringLiteral("Preview: Hull 0.5000  ·  Weapons 0.1667"));
    EXPECT_EQ(w().session().hull_data()[2].new_value, 30);
}

TEST_F(MainWindowTest, RecalculateKeepsManualValues)
{
    analyse();
    press("Preview");
    // Preview at 1/6 filled all values first. Then hull 0 and component 1 are marked manual with
    // their own values.
    edit_hull(w().session(), 0, [](HullEntry& e) { e.new_value = 99; e.manual = true; });
    edit_comp(w().session(), 1, [](ComponentEntry& e) { e.x_new = 7.5; e.manual = true; });
    // A search mark on the manual row, to show that Recalculate leaves that row untouched.
    hull_tab(w()).model()->set_search_hits({0});

    w().set_setting(SettingField::HullCustom, QStringLiteral("0.25"));
    // Unlike Preview, Recalculate overwrites present values, except manual ones. At 0.25, Probe 3
    // → 0.75, shown as 1, and Carrier 120 → 30.
    press("Recalculate");
    EXPECT_TRUE(dialogs->calls.isEmpty());
    // The counts are the entries recalculated: 3 hulls less 1 manual is 2, and 2 components less 1
    // manual is 1.
    EXPECT_EQ(w().status_text(),
              QStringLiteral("Recalculated: 2 ships, 1 components (manual values kept) – Hull 0.2500 · Weapons 0.1667"));
    EXPECT_EQ(w().status_color(), QLatin1String(ACCENT));
    EXPECT_EQ(w().session().hull_data()[0].new_value, 99);
    EXPECT_EQ(w().session().hull_data()[1].new_value, 1);
    EXPECT_EQ(w().session().hull_data()[2].new_value, 30);
    EXPECT_EQ(w().session().comp_data()[1].x_new, 7.5);
    EXPECT_EQ(hull_cell(2, "neu"), QStringLiteral("30"));
    // A manual entry's row is left alone, its search mark included.
    EXPECT_EQ(hull_cell(0, "neu"), QStringLiteral("99"));
    EXPECT_TRUE(hull_tab(w()).model()->search_hit(0));
    // The hull pane is rebuilt with the new values.
    EXPECT_TRUE(overview_panes(w())[0]->toPlainText().contains(QStringLiteral("  →       30")));
}

TEST_F(MainWindowTest, InvalidFactorsAreBothReportedAndNothingChanges)
{
    analyse();
    // "Custom value" chosen while HullCustom is empty is not a number. The message quotes the
    // drop-down text.
    w().set_setting(SettingField::HullFrac, QStringLiteral("Custom value"));
    // The custom text is trimmed before it is parsed and before it is quoted, so the error names
    // "abc".
    w().set_setting(SettingField::CompCustom, QStringLiteral("  abc "));
    const QString pane = overview_panes(w())[0]->toPlainText();

    for (const char* command : {"Preview", "Recalculate"}) {
        dialogs->calls.clear();
        press(command);
        // Both factors are checked before either is used, and both errors are shown, hulls first.
        EXPECT_EQ(dialogs->calls,
                  (QList<DialogCall>{box("error", QStringLiteral("Invalid factor"),
                                         QStringLiteral("Factor for 'ShipHulls' is invalid: Custom value")),
                                     box("error", QStringLiteral("Invalid factor"),
                                         QStringLiteral("Factor for 'Weapons' is invalid: abc"))}))
            << command;
    }
    // One bad factor: the good one is not applied either.
    dialogs->calls.clear();
    // With the hull factor valid, only the weapon error remains, and the good hull factor is not
    // applied either.
    w().set_setting(SettingField::HullFrac, QStringLiteral("1/6"));
    press("Preview");
    EXPECT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(dialogs->calls.value(0).text, QStringLiteral("Factor for 'Weapons' is invalid: abc"));

    // No value was filled by any of the three failed commands; the pane and status are also
    // unchanged.
    EXPECT_FALSE(w().session().hull_data()[0].new_value.has_value());
    EXPECT_FALSE(w().session().comp_data()[0].x_new.has_value());
    EXPECT_EQ(overview_panes(w())[0]->toPlainText(), pane);
    EXPECT_EQ(w().status_text(), QString::fromUtf8(ANALYSIS_STATUS));
}

TEST_F(MainWindowTest, ResetValuesAsksFirstAndRebuildsTheTables)
{
    analyse();
    press("Preview");
    // Marked manual, to show that a confirmed reset clears manual marks too.
    edit_hull(w().session(), 1, [](HullEntry& e) { e.manual = true; });
    // Selected, to show that a declined reset keeps the selection while a confirmed one clears it.
    hull_tab(w()).table()->select_row(1);
    const QString status = w().status_text();
    const QString pane = overview_panes(w())[0]->toPlainText();

    const DialogCall question =
        box("question", QStringLiteral("Reset values"),
            QStringLiteral("Reset all calculated and manual values?\nThe original XML values are kept."));
    dialogs->calls.clear();
    // No planned answer, which FakeDialogs gives as no; nothing may change.
    press("Reset values");  // answered no
    EXPECT_EQ(dialogs->calls, QList<DialogCall>{question});
    EXPECT_EQ(w().session().hull_data()[0].new_value, 6);
    EXPECT_EQ(w().status_text(), status);
    EXPECT_EQ(overview_panes(w())[0]->toPlainText(), pane);
    EXPECT_EQ(hull_tab(w()).table()->selected_row(), 1);

    dialogs->calls.clear();
    dialogs->yes_no_answers = {true};
    press("Reset values");
    EXPECT_EQ(dialogs->calls, QList<DialogCall>{question});
    EXPECT_EQ(w().status_text(), QStringLiteral("All values reset – ready for a new calculation."));
    EXPECT_EQ(w().status_color(), QLatin1String(WARN));
    // A confirmed reset clears every new value and manual mark and sets each hull's status to New.
    // The original XML values are kept.
    for (const HullEntry& e : w().session().hull_data()) {
        EXPECT_FALSE(e.new_value.has_value());
        EXPECT_FALSE(e.manual);
        EXPECT_EQ(e.status, EntryStatus::New);
    }
    for (const ComponentEntry& e : w().session().comp_data()) {
        EXPECT_FALSE(e.x_new.has_value());
        EXPECT_FALSE(e.y_new.has_value());
    }
    EXPECT_EQ(hull_cell(0, "neu"), QStringLiteral("–"));
    // The tables are rebuilt, so the earlier selection is gone.
    EXPECT_EQ(hull_tab(w()).table()->selected_row(), -1);
    // The hull pane returns to its analysis layout: the Size header, with no before and after
    // columns.
    EXPECT_TRUE(overview_panes(w())[0]->toPlainText().contains(QStringLiteral("Size")));
    EXPECT_FALSE(overview_panes(w())[0]->toPlainText().contains(QStringLiteral("Before")));
}

TEST_F(MainWindowTest, SaveNeedsATargetFolderAndAYes)
{
    analyse();
    // Blanks only count as no target folder; the error comes before any question.
    w().set_setting(SettingField::DstPath, QStringLiteral("   "));
    press("Save");
    EXPECT_EQ(dialogs->calls, QList<DialogCall>{box("error", QStringLiteral("Error"),
                                                    QStringLiteral("Please specify a target folder."))});

    dialogs->calls.clear();
    w().set_setting(SettingField::DstPath, dst.path());
    // A valid folder but no planned yes: only the question is shown, and nothing is written.
    press("Save");  // answered no
    EXPECT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(dialogs->calls.value(0).kind, QStringLiteral("question"));
    EXPECT_TRUE(QDir(dst.path()).isEmpty());
    EXPECT_EQ(w().status_text(), QString::fromUtf8(ANALYSIS_STATUS));
}

TEST_F(MainWindowTest, SaveAsWritesToTheChosenFolderAndLeavesTheTargetField)
{
    analyse();
    // Save as… must ignore this field and leave it unchanged.
    w().set_setting(SettingField::DstPath, QStringLiteral("elsewhere"));
    // The empty answer queue cancels the chooser, which is the only dialog shown.
    press("Save as…");  // cancelled
    EXPECT_EQ(dialogs->calls, QList<DialogCall>{box("folder", QStringLiteral("Choose target folder"), QString())});
    EXPECT_TRUE(QDir(dst.path()).isEmpty());

    dialogs->calls.clear();
    // With a folder chosen, no yes/no question is asked; the Done box follows the chooser
    // directly.
    dialogs->folder_answers = {dst.path()};
    press("Save as…");
    EXPECT_EQ(dialogs->calls,
              (QList<DialogCall>{box("folder", QStringLiteral("Choose target folder"), QString()),
                                 box("information", QStringLiteral("Done"),
                                     QStringLiteral("3 file(s) saved to:\n") + dst.path())}));
    EXPECT_EQ(w().setting(SettingField::DstPath), QStringLiteral("elsewhere"));
    EXPECT_EQ(w().status_text(), QStringLiteral("3 file(s) → ") + dst.path());
    EXPECT_EQ(QDir(dst.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(MainWindowTest, SaveReportsFailuresOfSingleFilesAndOfTheFolder)
{
    analyse();
    // Folders in the way of the component file and the second ship hull
    // file: the ship hull file's line comes first.
    ASSERT_TRUE(QDir(dst.path()).mkpath(QStringLiteral("ComponentDefinitions_W.xml")));
    ASSERT_TRUE(QDir(dst.path()).mkpath(QStringLiteral("ShipHulls_B.xml")));
    dialogs->folder_answers = {dst.path()};
    press("Save as…");
    // One warning lists the saved count and then each failed file, ship hull files before
    // component files.
    EXPECT_EQ(dialogs->calls,
              (QList<DialogCall>{box("folder", QStringLiteral("Choose target folder"), QString()),
                                 box("warning", QStringLiteral("Error"),
                                     QStringLiteral("1 saved.\n"
                                                    "ShipHulls_B.xml: A folder of that name is in the way.\n"
                                                    "ComponentDefinitions_W.xml: A folder of that name is in the way."))}));
    // The status counts only the file that was written.
    EXPECT_EQ(w().status_text(), QStringLiteral("1 file(s) → ") + dst.path());
    EXPECT_EQ(w().status_color(), QLatin1String(ACCENT2));
    EXPECT_TRUE(read_file(dst.filePath(QStringLiteral("ShipHulls_A.xml"))).contains("<Name>Corvette</Name>"));

    // A target folder that cannot be created: an error box, no status.
    dialogs->calls.clear();
    const QString status = w().status_text();
    // A path below an existing file, so the target folder cannot be created.
    const QString blocked = src.filePath("ShipHulls_A.xml") + "/sub";
    dialogs->folder_answers = {blocked};
    press("Save as…");
    // The message shows the path as given, then the failing folder and the blocking file with
    // platform separators.
    EXPECT_EQ(dialogs->calls,
              (QList<DialogCall>{box("folder", QStringLiteral("Choose target folder"), QString()),
                                 box("error", QStringLiteral("Error"),
                                     QStringLiteral("Could not create the target folder:\n%1\nCannot create the "
                                                    "folder %2: %3 is a file.")
                                         .arg(blocked, with_platform_separators(blocked),
                                              with_platform_separators(src.filePath("ShipHulls_A.xml"))))}));
    EXPECT_EQ(w().status_text(), status);

    // A folder that another save holds: after a short wait, an error box,
    // no status, nothing written.
    dialogs->calls.clear();
    // A second writer on the same folder takes its lock at once and holds it until the end of the
    // test.
    FolderWriter other_save(dst.path().toStdString());
    ASSERT_EQ(other_save.lock(std::chrono::milliseconds(0)), FolderWriter::LockResult::Taken);
    // A file already in the folder, to show that a save refused by the lock writes nothing at all.
    write_file(dst.filePath("ShipHulls_A.xml"), "old copy");
    dialogs->folder_answers = {dst.path()};
    press("Save as…");
    EXPECT_EQ(dialogs->calls,
              (QList<DialogCall>{box("folder", QStringLiteral("Choose target folder"), QString()),
                                 box("error", QStringLiteral("Error"),
                                     QStringLiteral("Nothing saved to:\n%1\nAnother save is writing into this "
                                                    "folder; nothing was written.")
                                         .arg(dst.path()))}));
    EXPECT_EQ(w().status_text(), status);
    EXPECT_EQ(read_file(dst.filePath("ShipHulls_A.xml")), "old copy");
}

// Saving into the source folder, here in another spelling, says in the
// question that the originals will be replaced; a source file edited outside
// the program since the analysis is then not replaced.
TEST_F(MainWindowTest, SaveOverTheSourcesWarnsAndSparesFilesChangedSinceTheAnalysis)
{
    analyse();
    // The same folder as the source, spelled with "/.", must still be recognised as the source.
    const QString folder = src.path() + QStringLiteral("/.");
    w().set_setting(SettingField::DstPath, folder);
    // No planned answer, so no; the source must be left untouched.
    press("Save");  // answered no
    EXPECT_EQ(dialogs->calls,
              QList<DialogCall>{box("question", QStringLiteral("Save"),
                                    QStringLiteral("Write files to\n") + folder +
                                        QStringLiteral("?\n\nThe target folder is the source folder: "
                                                       "the original files will be replaced."))});
    EXPECT_EQ(read_file(src.filePath("ShipHulls_A.xml")), QByteArray(HULLS_A));

    // A same-length change, so the file's size alone cannot reveal the edit.
    const QByteArray edited = QByteArray(HULLS_A).replace("Corvette", "Corvettf");
    write_file(src.filePath("ShipHulls_A.xml"), edited.constData());
    {
        // setFileTime needs an open file. The modification time is set 60 seconds ahead so it
        // cannot match the time seen at analysis, even with a coarse clock.
        QFile f(src.filePath("ShipHulls_A.xml"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    }
    dialogs->calls.clear();
    // One yes. The save then goes ahead but skips the changed file and names it in the warning.
    dialogs->yes_no_answers = {true};
    press("Save");
    ASSERT_EQ(dialogs->calls.size(), 2);
    EXPECT_EQ(dialogs->calls[1],
              box("warning", QStringLiteral("Error"),
                  QStringLiteral("2 saved.\nShipHulls_A.xml: changed on disk since the analysis; not replaced")));
    EXPECT_EQ(read_file(src.filePath("ShipHulls_A.xml")), edited);
    // File B was replaced; its declaration now has the written form with single quotes.
    EXPECT_TRUE(read_file(src.filePath("ShipHulls_B.xml")).startsWith("<?xml version='1.0' encoding='utf-8'?>"));
    EXPECT_EQ(w().status_text(), QStringLiteral("2 file(s) → ") + folder);
}

TEST_F(MainWindowTest, ThemeFontsAndStatusColour)
{
    // The family depends on which fonts the platform has, so either of the two is accepted.
    EXPECT_TRUE(QFontInfo(font(FONT_MONO)).fixedPitch());
    const QString ui = font(FONT_UI).family();
    EXPECT_TRUE(ui == QLatin1String("Segoe UI") || ui == QLatin1String("DejaVu Sans")) << ui.toStdString();
    EXPECT_EQ(font(FONT_UI).pointSize(), 10);
    EXPECT_EQ(font(FONT_SMALL).pointSize(), 9);
    EXPECT_EQ(font(FONT_HEAD).pointSize(), 11);
    EXPECT_TRUE(font(FONT_HEAD).bold());
    EXPECT_EQ(font(FONT_TITLE).pointSize(), 13);
    EXPECT_TRUE(font(FONT_TITLE).bold());

    // Without a colour, the status uses the dim text colour.
    w()._status(QStringLiteral("hello"));
    EXPECT_EQ(w().status_color(), QLatin1String(TEXT_DIM));
    // The colour string must reach the label's palette as the same colour that color() gives for
    // it.
    w()._status(QStringLiteral("warned"), WARN);
    EXPECT_EQ(w().status_text(), QStringLiteral("warned"));
    EXPECT_EQ(status_line(w())->palette().color(QPalette::WindowText), color(WARN));
}

} // namespace
} // namespace tolvex::test
