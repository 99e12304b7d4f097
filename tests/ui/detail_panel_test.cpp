// The detail panels in the window: selecting, loading and applying one entry,
// the keys of the tables and value fields, and the live size previews.

#include "ui/main_window.h"

#include "core/model/detail_edit.h"
#include "core/views/size_preview.h"
#include "ui/detail_panel.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/search_bar.h"
#include "ui/size_preview_canvas.h"
#include "ui/theme.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/window_test_support.h"
#include "tests/support/test_app.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tolvex::test {
namespace {

// Three components: Laser with X and Y, Rack with only X, and Beam with X 1.5 and Y 1.
const char* const COMPS =
    "<ComponentDefinitionList>\n"
    "  <ComponentDefinition><ComponentId>12</ComponentId><Name>Laser</Name>\n"
    "    <BodyScaling><X>0.75</X><Y>1.0</Y></BodyScaling></ComponentDefinition>\n"
    "  <ComponentDefinition><ComponentId>13</ComponentId><Name>Rack</Name>\n"
    "    <BodyScaling><X>2.25</X></BodyScaling></ComponentDefinition>\n"
    "  <ComponentDefinition><ComponentId>14</ComponentId><Name>Beam</Name>\n"
    "    <BodyScaling><X>1.5</X><Y>1</Y></BodyScaling></ComponentDefinition>\n"
    "</ComponentDefinitionList>\n";

// Returns the first text item drawn exactly at (x, y). If there is none, the failure is recorded
// and an empty item is returned.
PreviewItem text_at(const PreviewDrawing& d, int x, int y)
{
    for (const PreviewItem& item : d)
        if (item.kind == PreviewItem::Kind::Text && item.x0 == x && item.y0 == y)
            return item;
    ADD_FAILURE() << "no text at " << x << "," << y;
    return {};
}

class DetailPanelTest : public ::testing::Test {
protected:
    // The window is shown and must be active, because the focus and key-click checks need an
    // active window.
    void SetUp() override
    {
        prepare_test_app();
        ASSERT_TRUE(src.isValid());
        write_file(src.filePath("ShipHulls_T.xml"), THREE_HULLS);
        write_file(src.filePath("ComponentDefinitions_T.xml"), COMPS);
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TolvexModTool>(std::move(fake), private_settings_path());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    TolvexModTool& w() { return *window; }

    // Both files give three entries each. Dialog calls from the analysis are cleared, so each test
    // counts only its own.
    void analyse()
    {
        w().set_setting(SettingField::SrcPath, src.path());
        w()._analyse();
        ASSERT_EQ(w().session().hull_data().size(), 3u);
        ASSERT_EQ(w().session().comp_data().size(), 3u);
        dialogs->calls.clear();
    }

    QWidget* focus() { return QApplication::focusWidget(); }
    // Whole text selected. This also holds for an empty field.
    bool all_selected(QLineEdit* field) { return field->selectedText() == field->text(); }

    const PreviewDrawing& hull_drawing() { return detail_canvas(hull_tab(w()))->drawing(); }
    const PreviewDrawing& comp_drawing() { return detail_canvas(comp_tab(w()))->drawing(); }

    QTemporaryDir src;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TolvexModTool> window;
};

TEST_F(DetailPanelTest, PanelsStartEmptyAndApplyDoesNothingBeforeASelection)
{
    EXPECT_EQ(detail_label(hull_tab(w()))->text(), QStringLiteral("–"));
    EXPECT_EQ(detail_original(hull_tab(w()), 0)->text(), QStringLiteral("–"));
    EXPECT_EQ(detail_field(hull_tab(w()), 0)->text(), QString());
    EXPECT_EQ(detail_original(comp_tab(w()), 0)->text(), QStringLiteral("–"));
    EXPECT_EQ(hull_drawing(), preview_empty());
    EXPECT_EQ(comp_drawing(), preview_empty());
    // The size preview canvas has a fixed size of 200×120.
    EXPECT_EQ(detail_canvas(hull_tab(w()))->size(), QSize(200, 120));

    analyse();
    const QString status = w().status_text();
    detail_field(hull_tab(w()), 0)->setText(QStringLiteral("5"));
    // Return and _apply with no loaded entry store nothing. Even "abc" brings no error box.
    QTest::keyClick(detail_field(hull_tab(w()), 0), Qt::Key_Return);
    detail_field(comp_tab(w()), 0)->setText(QStringLiteral("abc"));
    w()._apply(EntryKind::Comp);
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_EQ(w().status_text(), status);
    EXPECT_FALSE(w().session().hull_data()[0].new_value);
    // Typing before any entry was loaded draws nothing.
    EXPECT_EQ(hull_drawing(), preview_empty());
}

TEST_F(DetailPanelTest, LoadingAnEntryShowsItAndFocusesTheField)
{
    analyse();
    notebook(w())->setCurrentIndex(1);
    // The second hull of THREE_HULLS has original 3. It has no new value yet, so the field shows
    // the original.
    hull_tab(w()).load_entry(1);
    EXPECT_EQ(hull_tab(w()).selected(), 1);
    EXPECT_EQ(detail_label(hull_tab(w()))->text(), QString::fromStdString(w().session().hull_data()[1].label()));
    EXPECT_EQ(detail_original(hull_tab(w()), 0)->text(), QStringLiteral("3"));
    EXPECT_EQ(detail_field(hull_tab(w()), 0)->text(), QStringLiteral("3"));
    EXPECT_EQ(focus(), detail_field(hull_tab(w()), 0));
    EXPECT_TRUE(all_selected(detail_field(hull_tab(w()), 0)));
    EXPECT_EQ(hull_drawing(), preview_hull(3, 3));

    // Rows that name no entry change nothing.
    for (int bad : {3, -1, 1000})
        hull_tab(w()).load_entry(bad);
    EXPECT_EQ(hull_tab(w()).selected(), 1);

    // A click in the table selects through the row-selection handler.
    notebook(w())->setCurrentIndex(2);
    QApplication::processEvents();
    // Rack is given x_new 0.38 before the click, so the load shows it.
    edit_comp(w().session(), 1, [](ComponentEntry& e) { e.x_new = 0.38; });
    const QRect cell = comp_tab(w()).table()->visualRect(comp_tab(w()).model()->index(1, 0));
    QTest::mouseClick(comp_tab(w()).table()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(comp_tab(w()).table()->selected_row(), 1);
    EXPECT_EQ(comp_tab(w()).selected(), 1);
    EXPECT_EQ(detail_original(comp_tab(w()), 0)->text(), QStringLiteral("2.25"));
    // Rack has no Y, so its original shows "–" and its Y field is empty.
    EXPECT_EQ(detail_original(comp_tab(w()), 1)->text(), QStringLiteral("–"));
    EXPECT_EQ(detail_field(comp_tab(w()), 0)->text(), QStringLiteral("0.38"));
    EXPECT_EQ(detail_field(comp_tab(w()), 1)->text(), QString());
    EXPECT_EQ(focus(), detail_field(comp_tab(w()), 0));
    EXPECT_EQ(comp_drawing(), preview_comp(2.25, std::nullopt, 0.38, std::nullopt));
}

TEST_F(DetailPanelTest, LoadingAComponentWithoutNewValuesDrawsThemAbsent)
{
    analyse();
    // Laser has no new values. The fields show the originals, but the preview draws the new sizes
    // as absent, with "–" where the new value would be.
    comp_tab(w()).load_entry(0);
    EXPECT_EQ(detail_field(comp_tab(w()), 0)->text(), QStringLiteral("0.75"));
    EXPECT_EQ(detail_field(comp_tab(w()), 1)->text(), QStringLiteral("1.0"));
    EXPECT_EQ(comp_drawing(), preview_comp(0.75, 1.0, std::nullopt, std::nullopt));
    EXPECT_EQ(text_at(comp_drawing(), 39, 94).text, "–");
}

TEST_F(DetailPanelTest, ApplyingAShipHullValueUpdatesRowPreviewAndStatus)
{
    analyse();
    const int col_new = hull_tab(w()).model()->column_of("neu");
    const int col_status = hull_tab(w()).model()->column_of("status");
    hull_tab(w()).load_entry(0);
    // The loaded "36" is fully selected, so typing "0" replaces it. The applied value is stored as
    // 1, the smallest allowed.
    QTest::keyClicks(detail_field(hull_tab(w()), 0), QStringLiteral("0"));
    QTest::keyClick(detail_field(hull_tab(w()), 0), Qt::Key_Return);
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_EQ(w().session().hull_data()[0].new_value, 1);
    EXPECT_TRUE(w().session().hull_data()[0].manual);
    EXPECT_EQ(w().session().hull_data()[0].status, EntryStatus::Normal);
    EXPECT_EQ(hull_tab(w()).model()->cell_text(0, col_new), QStringLiteral("1"));
    EXPECT_EQ(hull_tab(w()).model()->cell_text(0, col_status), QString());
    EXPECT_EQ(row_marks(*hull_tab(w()).model(), 0), QStringList{QStringLiteral("normal")});
    // The field keeps what was typed; the preview shows the stored value:
    // 36 shrinking to 1 is the warning bar.
    EXPECT_EQ(detail_field(hull_tab(w()), 0)->text(), QStringLiteral("0"));
    EXPECT_EQ(hull_drawing(), preview_hull(36, 1));
    // Shrinking from 36 to 1 draws the value text in the warning colour.
    EXPECT_EQ(text_at(hull_drawing(), 142, 90).color, PreviewColor::Warn);
    EXPECT_EQ(w().status_text(), QString::fromStdString("Set: " + w().session().hull_data()[0].label() + " → 1"));
    EXPECT_EQ(w().status_color(), QLatin1String(theme::ACCENT2));

    // A bad text: the error box, and nothing else changes.
    const QString status = w().status_text();
    // 12.5 is not a whole number, so it is rejected.
    detail_field(hull_tab(w()), 0)->setText(QStringLiteral("12.5"));
    detail_apply(hull_tab(w()))->click();
    ASSERT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(dialogs->calls[0].kind, QStringLiteral("error"));
    EXPECT_EQ(dialogs->calls[0].title, QStringLiteral("Error"));
    EXPECT_EQ(dialogs->calls[0].text, QStringLiteral("Please enter a whole number."));
    EXPECT_EQ(w().session().hull_data()[0].new_value, 1);
    EXPECT_EQ(w().status_text(), status);
    EXPECT_EQ(detail_field(hull_tab(w()), 0)->text(), QStringLiteral("12.5"));
    EXPECT_EQ(hull_drawing(), preview_hull(36, 1));
}

TEST_F(DetailPanelTest, ApplyingComponentValuesStoresBothOrReportsTheFirstBadField)
{
    analyse();
    comp_tab(w()).load_entry(0);
    // The comma is accepted as a decimal point. 0,125 is stored as 0.12, and the empty Y is stored
    // as no Y.
    detail_field(comp_tab(w()), 0)->setText(QStringLiteral("0,125"));
    detail_field(comp_tab(w()), 1)->setText(QString());
    // Enter in the Y field applies both fields at once.
    QTest::keyClick(detail_field(comp_tab(w()), 1), Qt::Key_Enter);
    EXPECT_EQ(w().session().comp_data()[0].x_new, 0.12);
    EXPECT_FALSE(w().session().comp_data()[0].y_new);
    EXPECT_EQ(comp_tab(w()).model()->cell_text(0, comp_tab(w()).model()->column_of("x_neu")), QStringLiteral("0.12"));
    EXPECT_EQ(w().status_text(), QString::fromStdString(w().session().comp_data()[0].label() + ": X=0.12  Y=–"));
    EXPECT_EQ(detail_field(comp_tab(w()), 0)->text(), QStringLiteral("0,125"));
    EXPECT_EQ(comp_drawing(), preview_comp(0.75, 1.0, 0.12, std::nullopt));

    detail_field(comp_tab(w()), 0)->setText(QStringLiteral("0.5"));
    detail_field(comp_tab(w()), 1)->setText(QStringLiteral("x"));
    detail_apply(comp_tab(w()))->click();
    ASSERT_EQ(dialogs->calls.size(), 1);
    // Y is checked and reported as the bad field, and nothing is stored: X stays 0.12 and does not
    // become 0.5.
    EXPECT_EQ(dialogs->calls[0].text, QStringLiteral("Invalid Y value: x"));
    EXPECT_EQ(w().session().comp_data()[0].x_new, 0.12);
}

TEST_F(DetailPanelTest, TabCyclesBetweenTableAndFieldsWithoutApplying)
{
    analyse();
    notebook(w())->setCurrentIndex(2);
    // Row 2 is Beam.
    comp_tab(w()).table()->select_row(2);
    comp_tab(w()).table()->setFocus();
    // Tab moves from the table to X, from X to Y, and from Y back to the table. What was typed is
    // never applied.
    QTest::keyClick(comp_tab(w()).table(), Qt::Key_Tab);
    EXPECT_EQ(focus(), detail_field(comp_tab(w()), 0));
    EXPECT_TRUE(all_selected(detail_field(comp_tab(w()), 0)));
    QTest::keyClicks(detail_field(comp_tab(w()), 0), QStringLiteral("0.3"));
    QTest::keyClick(detail_field(comp_tab(w()), 0), Qt::Key_Tab);
    EXPECT_EQ(focus(), detail_field(comp_tab(w()), 1));
    EXPECT_TRUE(all_selected(detail_field(comp_tab(w()), 1)));
    QTest::keyClick(detail_field(comp_tab(w()), 1), Qt::Key_Tab);
    EXPECT_EQ(focus(), comp_tab(w()).table());
    EXPECT_FALSE(w().session().comp_data()[2].x_new);
    EXPECT_EQ(comp_tab(w()).table()->selected_row(), 2);

    notebook(w())->setCurrentIndex(1);
    hull_tab(w()).table()->select_row(1);
    hull_tab(w()).table()->setFocus();
    // The hull panel has a single field, so Tab from it goes straight back to the table.
    QTest::keyClick(hull_tab(w()).table(), Qt::Key_Tab);
    EXPECT_EQ(focus(), detail_field(hull_tab(w()), 0));
    EXPECT_TRUE(all_selected(detail_field(hull_tab(w()), 0)));
    QTest::keyClicks(detail_field(hull_tab(w()), 0), QStringLiteral("7"));
    QTest::keyClick(detail_field(hull_tab(w()), 0), Qt::Key_Tab);
    EXPECT_EQ(focus(), hull_tab(w()).table());
    EXPECT_FALSE(w().session().hull_data()[1].new_value);
    EXPECT_TRUE(dialogs->calls.isEmpty());
}

TEST_F(DetailPanelTest, UpAndDownInAFieldWalkTheRowsAndEndOnTheTable)
{
    analyse();
    notebook(w())->setCurrentIndex(2);
    // Nothing selected: Down selects and loads the first shown row.
    detail_field(comp_tab(w()), 0)->setFocus();
    QTest::keyClick(detail_field(comp_tab(w()), 0), Qt::Key_Down);
    EXPECT_EQ(comp_tab(w()).table()->selected_row(), 0);
    EXPECT_EQ(comp_tab(w()).selected(), 0);
    EXPECT_EQ(focus(), detail_field(comp_tab(w()), 0));

    // Type, Enter, Down, type, Enter: each row gets its value.
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(focus(), detail_field(comp_tab(w()), 0)) << row;
        QTest::keyClicks(detail_field(comp_tab(w()), 0), QString::number(row + 1) + QStringLiteral(".5"));
        QTest::keyClick(detail_field(comp_tab(w()), 0), Qt::Key_Return);
        EXPECT_EQ(w().session().comp_data()[static_cast<std::size_t>(row)].x_new, row + 1.5);
        QTest::keyClick(detail_field(comp_tab(w()), 0), Qt::Key_Down);
    }
    // Down on the last row: the selection stays, the focus is on the table.
    EXPECT_EQ(comp_tab(w()).table()->selected_row(), 2);
    EXPECT_EQ(focus(), comp_tab(w()).table());
    // Waits so any deferred handler can run; the selection must still be row 2 afterwards.
    QTest::qWait(30);
    EXPECT_EQ(comp_tab(w()).table()->selected_row(), 2);

    // Up from the Y field walks back to the first row, then stays there.
    comp_tab(w()).load_entry(1);
    comp_tab(w()).table()->select_row(1);
    detail_field(comp_tab(w()), 1)->setFocus();
    // Up from the Y field loads row 0 and moves the focus to its X field.
    QTest::keyClick(detail_field(comp_tab(w()), 1), Qt::Key_Up);
    EXPECT_EQ(comp_tab(w()).selected(), 0);
    EXPECT_EQ(focus(), detail_field(comp_tab(w()), 0));
    // Up on the first row only moves the focus to the table.
    QTest::keyClick(detail_field(comp_tab(w()), 0), Qt::Key_Up);
    EXPECT_EQ(comp_tab(w()).table()->selected_row(), 0);
    EXPECT_EQ(focus(), comp_tab(w()).table());
    EXPECT_TRUE(dialogs->calls.isEmpty());
}

TEST_F(DetailPanelTest, UpAndDownInTheTableLoadAgainAfterTheTableMoved)
{
    analyse();
    notebook(w())->setCurrentIndex(1);
    hull_tab(w()).table()->select_row(0);
    hull_tab(w()).table()->setFocus();
    // Down in the table loads row 1 at once.
    QTest::keyClick(hull_tab(w()).table(), Qt::Key_Down);
    EXPECT_EQ(hull_tab(w()).selected(), 1);
    // The deferred handler loads the row once more: a field text changed in
    // between is replaced again.
    detail_field(hull_tab(w()), 0)->setText(QStringLiteral("99"));
    // Waits for the deferred reload to run.
    QTest::qWait(40);
    EXPECT_EQ(detail_field(hull_tab(w()), 0)->text(), QStringLiteral("3"));
    EXPECT_EQ(focus(), detail_field(hull_tab(w()), 0));
}

TEST_F(DetailPanelTest, StepsSkipRowsTheFilterHides)
{
    analyse();
    hull_tab(w()).table()->select_row(1);
    // The selected row 1 is hidden, and row 2 below it too.
    hull_tab(w()).table()->hide_row(1);
    hull_tab(w()).table()->hide_row(2);
    // From a hidden selected row a step goes to the nearest shown row in its
    // direction; below it there is none, above it row 0.
    QTest::keyClick(detail_field(hull_tab(w()), 0), Qt::Key_Down);
    EXPECT_EQ(hull_tab(w()).table()->selected_row(), 1);
    EXPECT_EQ(focus(), hull_tab(w()).table());
    QTest::keyClick(detail_field(hull_tab(w()), 0), Qt::Key_Up);
    EXPECT_EQ(hull_tab(w()).table()->selected_row(), 0);
    EXPECT_EQ(hull_tab(w()).selected(), 0);
}

TEST_F(DetailPanelTest, LivePreviewFollowsTheFields)
{
    analyse();
    // The third hull, with original 120.
    hull_tab(w()).load_entry(2);  // original 120
    detail_field(hull_tab(w()), 0)->setText(QStringLiteral("60"));
    EXPECT_EQ(hull_drawing(), preview_hull(120, 60));
    detail_field(hull_tab(w()), 0)->setText(QStringLiteral("abc"));
    // A text that is not a number keeps the last drawing.
    EXPECT_EQ(hull_drawing(), preview_hull(120, 60));
    detail_field(hull_tab(w()), 0)->setText(QStringLiteral("-4"));
    // A value below 1 is drawn as 1, the same floor that applying uses.
    EXPECT_EQ(hull_drawing(), preview_hull(120, 1));

    // Laser gets a stored Y of 0.2 before loading, so the unreadable Y text falls back to it.
    edit_comp(w().session(), 0, [](ComponentEntry& e) { e.y_new = 0.2; });
    comp_tab(w()).load_entry(0);
    detail_field(comp_tab(w()), 1)->setText(QStringLiteral("zz"));
    detail_field(comp_tab(w()), 0)->setText(QStringLiteral("0,123"));
    // Drawn as typed, unrounded; the Y field holds no number: stored value.
    EXPECT_EQ(comp_drawing(), preview_comp(0.75, 1.0, 0.123, 0.2));
    // The X value is drawn with the three decimals that were typed.
    EXPECT_EQ(text_at(comp_drawing(), 39, 94 - 15).text, "0.123");
    // An empty X field draws the new X as absent.
    detail_field(comp_tab(w()), 0)->setText(QString());
    EXPECT_EQ(comp_drawing(), preview_comp(0.75, 1.0, std::nullopt, 0.2));
}

TEST_F(DetailPanelTest, AnAnalysisKeepsAPanelOnlyWhileItsIndexNamesTheSameEntry)
{
    analyse();
    hull_tab(w()).load_entry(2);
    comp_tab(w()).load_entry(1);

    // Same files again: the panels stay, only the previews are emptied.
    w()._analyse();
    EXPECT_EQ(hull_tab(w()).selected(), 2);
    EXPECT_EQ(detail_original(hull_tab(w()), 0)->text(), QStringLiteral("120"));
    EXPECT_EQ(hull_drawing(), preview_empty());
    detail_field(hull_tab(w()), 0)->setText(QStringLiteral("30"));
    EXPECT_EQ(hull_drawing(), preview_hull(120, 30));

    // Fewer and other entries: no remembered index may write elsewhere.
    write_file(src.filePath("ShipHulls_T.xml"),
               "<L><ShipHull><Name>Other</Name><DisplaySize>8</DisplaySize></ShipHull></L>");
    write_file(src.filePath("ComponentDefinitions_T.xml"),
               "<L><ComponentDefinition><ComponentId>1</ComponentId><Name>A</Name>"
               "<BodyScaling><X>1</X></BodyScaling></ComponentDefinition>"
               "<ComponentDefinition><ComponentId>2</ComponentId><Name>B</Name>"
               "<BodyScaling><X>1</X></BodyScaling></ComponentDefinition></L>");
    w()._analyse();
    EXPECT_FALSE(hull_tab(w()).selected());
    EXPECT_FALSE(comp_tab(w()).selected());
    EXPECT_EQ(detail_label(hull_tab(w()))->text(), QStringLiteral("–"));
    EXPECT_EQ(detail_field(comp_tab(w()), 0)->text(), QString());
    detail_field(comp_tab(w()), 0)->setText(QStringLiteral("0.5"));
    w()._apply(EntryKind::Comp);
    detail_field(hull_tab(w()), 0)->setText(QStringLiteral("5"));
    w()._apply(EntryKind::Hull);
    // Neither apply wrote anything, since no entry was loaded.
    EXPECT_FALSE(w().session().comp_data()[1].x_new);
    EXPECT_FALSE(w().session().hull_data()[0].new_value);
    EXPECT_EQ(hull_drawing(), preview_empty());
    EXPECT_EQ(comp_drawing(), preview_empty());
}

TEST_F(DetailPanelTest, CommandsThatChangeTheShownEntriesReloadThePanelsAndLeaveTheFocus)
{
    analyse();
    notebook(w())->setCurrentIndex(1);
    hull_tab(w()).load_entry(0);
    comp_tab(w()).load_entry(2);
    const HullEntry& hull = w().session().hull_data()[0];
    const ComponentEntry& comp = w().session().comp_data()[2];
    // Fields typed over but not applied, and the focus in the table.
    const auto stale = [this] {
        detail_field(hull_tab(w()), 0)->setText(QStringLiteral("7.0"));
        detail_field(comp_tab(w()), 0)->setText(QStringLiteral("7.0"));
        detail_field(comp_tab(w()), 1)->setText(QStringLiteral("7.0"));
        hull_tab(w()).table()->setFocus(Qt::OtherFocusReason);
    };
    // Reset values, like an analysis, leaves both size previews empty.
    const auto expect_reloaded = [&](const char* after, bool empty_previews = false) {
        EXPECT_EQ(detail_field(hull_tab(w()), 0)->text().toStdString(), hull_field_text(hull)) << after;
        EXPECT_EQ(detail_field(comp_tab(w()), 0)->text().toStdString(), comp_field_text(comp.x_orig, comp.x_new))
            << after;
        EXPECT_EQ(detail_field(comp_tab(w()), 1)->text().toStdString(), comp_field_text(comp.y_orig, comp.y_new))
            << after;
        if (empty_previews) {
            EXPECT_EQ(hull_drawing(), preview_empty()) << after;
            EXPECT_EQ(comp_drawing(), preview_empty()) << after;
        } else {
            EXPECT_EQ(hull_drawing(), preview_hull(hull.original, hull.new_value.value_or(hull.original))) << after;
            EXPECT_EQ(comp_drawing(), preview_comp(comp.x_orig, comp.y_orig, comp.x_new, comp.y_new)) << after;
        }
        EXPECT_EQ(focus(), hull_tab(w()).table()) << after;
    };

    stale();
    // At the default 1/6, Corvette's 36 gives 6 and Beam's 1.5 gives 0.25.
    w()._preview();
    EXPECT_EQ(detail_field(hull_tab(w()), 0)->text(), QStringLiteral("6"));
    EXPECT_EQ(detail_field(comp_tab(w()), 0)->text(), QStringLiteral("0.25"));
    expect_reloaded("Preview");
    // Enter now keeps the computed value.
    QTest::keyClick(detail_field(hull_tab(w()), 0), Qt::Key_Return);
    // Enter applies the reloaded field, so the stored value is the computed 6.
    EXPECT_EQ(hull.new_value, 6);

    stale();
    // A custom component factor of 0.5 gives 1.5 × 0.5 = 0.75 for Beam.
    w().set_setting(SettingField::CompCustom, QStringLiteral("0.5"));
    w().set_setting(SettingField::CompFrac, QStringLiteral("Custom value"));
    w()._recalc();
    EXPECT_EQ(detail_field(comp_tab(w()), 0)->text(), QStringLiteral("0.75"));
    expect_reloaded("Recalculate");

    stale();
    // Confirms the reset question. Corvette goes back to showing its original 36.
    dialogs->yes_no_answers = {true};
    w()._reset_values();
    EXPECT_EQ(detail_field(hull_tab(w()), 0)->text(), QStringLiteral("36"));
    expect_reloaded("Reset values", true);

    stale();
    // The bulk apply of the search bars, on the shown entries.
    for (auto [tab, term, field, value] : {std::tuple{&hull_tab(w()), "corvette", "bulkValue", "9"},
                                           std::tuple{&comp_tab(w()), "beam", "bulkX", "0.2"}}) {
        SearchBar& bar = *tab->search_bar();
        bar_field(bar, "searchField")->setText(QLatin1String(term));
        ASSERT_EQ(bar.hits().size(), 1u) << term;
        bar_field(bar, field)->setText(QLatin1String(value));
        bar_button(bar, "bulkApply")->click();
    }
    EXPECT_EQ(detail_field(hull_tab(w()), 0)->text(), QStringLiteral("9"));
    EXPECT_EQ(detail_field(comp_tab(w()), 0)->text(), QStringLiteral("0.2"));
    expect_reloaded("bulk apply");
}

} // namespace
} // namespace tolvex::test
