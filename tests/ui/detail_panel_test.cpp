// The detail panels in the window: selecting, loading and applying one entry,
// the keys of the tables and value fields, and the live size previews.

#include "ui/main_window.h"

#include "core/detail_edit.h"
#include "core/size_preview.h"
#include "ui/detail_panel.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/search_bar.h"
#include "ui/size_preview_canvas.h"
#include "ui/theme.h"
#include "tests/ui/fake_dialogs.h"
#include "tests/ui/window_test_support.h"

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

const char* const HULLS =
    "<ShipHullList>\n"
    "  <ShipHull><Name>Corvette</Name><DisplaySize>36</DisplaySize></ShipHull>\n"
    "  <ShipHull><Name>Probe</Name><DisplaySize>3</DisplaySize></ShipHull>\n"
    "  <ShipHull><Name>Carrier</Name><DisplaySize>120</DisplaySize></ShipHull>\n"
    "</ShipHullList>\n";

const char* const COMPS =
    "<ComponentDefinitionList>\n"
    "  <ComponentDefinition><ComponentId>12</ComponentId><Name>Laser</Name>\n"
    "    <BodyScaling><X>0.75</X><Y>1.0</Y></BodyScaling></ComponentDefinition>\n"
    "  <ComponentDefinition><ComponentId>13</ComponentId><Name>Rack</Name>\n"
    "    <BodyScaling><X>2.25</X></BodyScaling></ComponentDefinition>\n"
    "  <ComponentDefinition><ComponentId>14</ComponentId><Name>Beam</Name>\n"
    "    <BodyScaling><X>1.5</X><Y>1</Y></BodyScaling></ComponentDefinition>\n"
    "</ComponentDefinitionList>\n";

PreviewItem text_at(const PreviewDrawing& d, int x, int y)
{
    for (const PreviewItem& item : d)
        if (item.kind == PreviewItem::Kind::TEXT && item.x0 == x && item.y0 == y)
            return item;
    ADD_FAILURE() << "no text at " << x << "," << y;
    return {};
}

class DetailPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool themed = false;
        if (!themed) {
            theme::apply_theme(*qApp);
            QApplication::setQuitOnLastWindowClosed(false);
            themed = true;
        }
        ASSERT_TRUE(src.isValid());
        write_file(src.filePath("ShipHulls_T.xml"), HULLS);
        write_file(src.filePath("ComponentDefinitions_T.xml"), COMPS);
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TolvexModTool>(std::move(fake), private_settings_path());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    TolvexModTool& w() { return *window; }

    void analyse()
    {
        w().set_src_path(src.path());
        w()._analyse();
        ASSERT_EQ(w().session().hull_data().size(), 3u);
        ASSERT_EQ(w().session().comp_data().size(), 3u);
        dialogs->calls.clear();
    }

    QWidget* focus() { return QApplication::focusWidget(); }
    bool all_selected(QLineEdit* field) { return field->selectedText() == field->text(); }

    const PreviewDrawing& hull_drawing() { return w().hull_canvas->drawing(); }
    const PreviewDrawing& comp_drawing() { return w().comp_canvas->drawing(); }

    QTemporaryDir src;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TolvexModTool> window;
};

TEST_F(DetailPanelTest, PanelsStartEmptyAndApplyDoesNothingBeforeASelection)
{
    EXPECT_EQ(w().hull_sel_lbl->text(), QStringLiteral("–"));
    EXPECT_EQ(w().hull_sel_orig->text(), QStringLiteral("–"));
    EXPECT_EQ(w().hull_edit_entry->text(), QString());
    EXPECT_EQ(w().comp_sel_xorig->text(), QStringLiteral("–"));
    EXPECT_EQ(hull_drawing(), preview_empty());
    EXPECT_EQ(comp_drawing(), preview_empty());
    EXPECT_EQ(w().hull_canvas->size(), QSize(200, 120));

    analyse();
    const QString status = w().status_text();
    w().hull_edit_entry->setText(QStringLiteral("5"));
    QTest::keyClick(w().hull_edit_entry, Qt::Key_Return);
    w().comp_entry_x->setText(QStringLiteral("abc"));
    w()._comp_apply();
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_EQ(w().status_text(), status);
    EXPECT_FALSE(w().session().hull_data()[0].new_value);
    // Typing before any entry was loaded draws nothing.
    EXPECT_EQ(hull_drawing(), preview_empty());
}

TEST_F(DetailPanelTest, LoadingAnEntryShowsItAndFocusesTheField)
{
    analyse();
    w().nb->setCurrentIndex(1);
    w()._hull_load_entry(1);
    EXPECT_EQ(w()._hull_selected_idx, 1);
    EXPECT_EQ(w().hull_sel_lbl->text(), QString::fromStdString(w().session().hull_data()[1].label()));
    EXPECT_EQ(w().hull_sel_orig->text(), QStringLiteral("3"));
    EXPECT_EQ(w().hull_edit_entry->text(), QStringLiteral("3"));
    EXPECT_EQ(focus(), w().hull_edit_entry);
    EXPECT_TRUE(all_selected(w().hull_edit_entry));
    EXPECT_EQ(hull_drawing(), preview_hull(3, 3));

    // Rows that name no entry change nothing.
    for (int bad : {3, -1, 1000})
        w()._hull_load_entry(bad);
    EXPECT_EQ(w()._hull_selected_idx, 1);

    // A click in the table selects through the row-selection handler.
    w().nb->setCurrentIndex(2);
    QApplication::processEvents();
    edit_comp(w().session(), 1, [](ComponentEntry& e) { e.x_new = 0.38; });
    const QRect cell = w().comp_tree->visualRect(w().comp_model->index(1, 0));
    QTest::mouseClick(w().comp_tree->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w().comp_tree->selected_row(), 1);
    EXPECT_EQ(w()._comp_selected_idx, 1);
    EXPECT_EQ(w().comp_sel_xorig->text(), QStringLiteral("2.25"));
    EXPECT_EQ(w().comp_sel_yorig->text(), QStringLiteral("–"));
    EXPECT_EQ(w().comp_entry_x->text(), QStringLiteral("0.38"));
    EXPECT_EQ(w().comp_entry_y->text(), QString());
    EXPECT_EQ(focus(), w().comp_entry_x);
    EXPECT_EQ(comp_drawing(), preview_comp(2.25, std::nullopt, 0.38, std::nullopt));
}

TEST_F(DetailPanelTest, LoadingAComponentWithoutNewValuesDrawsThemAbsent)
{
    analyse();
    w()._comp_load_entry(0);
    EXPECT_EQ(w().comp_entry_x->text(), QStringLiteral("0.75"));
    EXPECT_EQ(w().comp_entry_y->text(), QStringLiteral("1.0"));
    EXPECT_EQ(comp_drawing(), preview_comp(0.75, 1.0, std::nullopt, std::nullopt));
    EXPECT_EQ(text_at(comp_drawing(), 39, 94).text, "–");
}

TEST_F(DetailPanelTest, ApplyingAShipHullValueUpdatesRowPreviewAndStatus)
{
    analyse();
    const int col_new = w().hull_model->column_of("neu");
    const int col_status = w().hull_model->column_of("status");
    w()._hull_load_entry(0);
    QTest::keyClicks(w().hull_edit_entry, QStringLiteral("0"));
    QTest::keyClick(w().hull_edit_entry, Qt::Key_Return);
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_EQ(w().session().hull_data()[0].new_value, 1);
    EXPECT_TRUE(w().session().hull_data()[0].manual);
    EXPECT_EQ(w().session().hull_data()[0].status, EntryStatus::Normal);
    EXPECT_EQ(w().hull_model->cell_text(0, col_new), QStringLiteral("1"));
    EXPECT_EQ(w().hull_model->cell_text(0, col_status), QString());
    EXPECT_EQ(row_marks(*w().hull_model, 0), QStringList{QStringLiteral("normal")});
    // The field keeps what was typed; the preview shows the stored value:
    // 36 shrinking to 1 is the warning bar.
    EXPECT_EQ(w().hull_edit_entry->text(), QStringLiteral("0"));
    EXPECT_EQ(hull_drawing(), preview_hull(36, 1));
    EXPECT_EQ(text_at(hull_drawing(), 142, 90).color, PreviewColor::WARN);
    EXPECT_EQ(w().status_text(), QString::fromStdString("Set: " + w().session().hull_data()[0].label() + " → 1"));
    EXPECT_EQ(w().status_color(), QLatin1String(theme::ACCENT2));

    // A bad text: the error box, and nothing else changes.
    const QString status = w().status_text();
    w().hull_edit_entry->setText(QStringLiteral("12.5"));
    w().hull_panel->apply_button->click();
    ASSERT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(dialogs->calls[0].kind, QStringLiteral("error"));
    EXPECT_EQ(dialogs->calls[0].title, QStringLiteral("Error"));
    EXPECT_EQ(dialogs->calls[0].text, QStringLiteral("Please enter a whole number."));
    EXPECT_EQ(w().session().hull_data()[0].new_value, 1);
    EXPECT_EQ(w().status_text(), status);
    EXPECT_EQ(w().hull_edit_entry->text(), QStringLiteral("12.5"));
    EXPECT_EQ(hull_drawing(), preview_hull(36, 1));
}

TEST_F(DetailPanelTest, ApplyingComponentValuesStoresBothOrReportsTheFirstBadField)
{
    analyse();
    w()._comp_load_entry(0);
    w().comp_entry_x->setText(QStringLiteral("0,125"));
    w().comp_entry_y->setText(QString());
    QTest::keyClick(w().comp_entry_y, Qt::Key_Enter);
    EXPECT_EQ(w().session().comp_data()[0].x_new, 0.12);
    EXPECT_FALSE(w().session().comp_data()[0].y_new);
    EXPECT_EQ(w().comp_model->cell_text(0, w().comp_model->column_of("x_neu")), QStringLiteral("0.12"));
    EXPECT_EQ(w().status_text(), QString::fromStdString(w().session().comp_data()[0].label() + ": X=0.12  Y=–"));
    EXPECT_EQ(w().comp_entry_x->text(), QStringLiteral("0,125"));
    EXPECT_EQ(comp_drawing(), preview_comp(0.75, 1.0, 0.12, std::nullopt));

    w().comp_entry_x->setText(QStringLiteral("0.5"));
    w().comp_entry_y->setText(QStringLiteral("x"));
    w().comp_panel->apply_button->click();
    ASSERT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(dialogs->calls[0].text, QStringLiteral("Invalid Y value: x"));
    EXPECT_EQ(w().session().comp_data()[0].x_new, 0.12);
}

TEST_F(DetailPanelTest, TabCyclesBetweenTableAndFieldsWithoutApplying)
{
    analyse();
    w().nb->setCurrentIndex(2);
    w().comp_tree->select_row(2);
    w().comp_tree->setFocus();
    QTest::keyClick(w().comp_tree, Qt::Key_Tab);
    EXPECT_EQ(focus(), w().comp_entry_x);
    EXPECT_TRUE(all_selected(w().comp_entry_x));
    QTest::keyClicks(w().comp_entry_x, QStringLiteral("0.3"));
    QTest::keyClick(w().comp_entry_x, Qt::Key_Tab);
    EXPECT_EQ(focus(), w().comp_entry_y);
    EXPECT_TRUE(all_selected(w().comp_entry_y));
    QTest::keyClick(w().comp_entry_y, Qt::Key_Tab);
    EXPECT_EQ(focus(), w().comp_tree);
    EXPECT_FALSE(w().session().comp_data()[2].x_new);
    EXPECT_EQ(w().comp_tree->selected_row(), 2);

    w().nb->setCurrentIndex(1);
    w().hull_tree->select_row(1);
    w().hull_tree->setFocus();
    QTest::keyClick(w().hull_tree, Qt::Key_Tab);
    EXPECT_EQ(focus(), w().hull_edit_entry);
    EXPECT_TRUE(all_selected(w().hull_edit_entry));
    QTest::keyClicks(w().hull_edit_entry, QStringLiteral("7"));
    QTest::keyClick(w().hull_edit_entry, Qt::Key_Tab);
    EXPECT_EQ(focus(), w().hull_tree);
    EXPECT_FALSE(w().session().hull_data()[1].new_value);
    EXPECT_TRUE(dialogs->calls.isEmpty());
}

TEST_F(DetailPanelTest, UpAndDownInAFieldWalkTheRowsAndEndOnTheTable)
{
    analyse();
    w().nb->setCurrentIndex(2);
    // Nothing selected: Down selects and loads the first shown row.
    w().comp_entry_x->setFocus();
    QTest::keyClick(w().comp_entry_x, Qt::Key_Down);
    EXPECT_EQ(w().comp_tree->selected_row(), 0);
    EXPECT_EQ(w()._comp_selected_idx, 0);
    EXPECT_EQ(focus(), w().comp_entry_x);

    // Type, Enter, Down, type, Enter: each row gets its value.
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(focus(), w().comp_entry_x) << row;
        QTest::keyClicks(w().comp_entry_x, QString::number(row + 1) + QStringLiteral(".5"));
        QTest::keyClick(w().comp_entry_x, Qt::Key_Return);
        EXPECT_EQ(w().session().comp_data()[static_cast<std::size_t>(row)].x_new, row + 1.5);
        QTest::keyClick(w().comp_entry_x, Qt::Key_Down);
    }
    // Down on the last row: the selection stays, the focus is on the table.
    EXPECT_EQ(w().comp_tree->selected_row(), 2);
    EXPECT_EQ(focus(), w().comp_tree);
    QTest::qWait(30);
    EXPECT_EQ(w().comp_tree->selected_row(), 2);

    // Up from the Y field walks back to the first row, then stays there.
    w()._comp_load_entry(1);
    w().comp_tree->select_row(1);
    w().comp_entry_y->setFocus();
    QTest::keyClick(w().comp_entry_y, Qt::Key_Up);
    EXPECT_EQ(w()._comp_selected_idx, 0);
    EXPECT_EQ(focus(), w().comp_entry_x);
    QTest::keyClick(w().comp_entry_x, Qt::Key_Up);
    EXPECT_EQ(w().comp_tree->selected_row(), 0);
    EXPECT_EQ(focus(), w().comp_tree);
    EXPECT_TRUE(dialogs->calls.isEmpty());
}

TEST_F(DetailPanelTest, UpAndDownInTheTableLoadAgainAfterTheTableMoved)
{
    analyse();
    w().nb->setCurrentIndex(1);
    w().hull_tree->select_row(0);
    w().hull_tree->setFocus();
    QTest::keyClick(w().hull_tree, Qt::Key_Down);
    EXPECT_EQ(w()._hull_selected_idx, 1);
    // The deferred handler loads the row once more: a field text changed in
    // between is replaced again.
    w().hull_edit_entry->setText(QStringLiteral("99"));
    QTest::qWait(40);
    EXPECT_EQ(w().hull_edit_entry->text(), QStringLiteral("3"));
    EXPECT_EQ(focus(), w().hull_edit_entry);
}

TEST_F(DetailPanelTest, StepsSkipRowsTheFilterHides)
{
    analyse();
    w().hull_tree->select_row(1);
    w().hull_tree->hide_row(1);
    w().hull_tree->hide_row(2);
    // From a hidden selected row a step goes to the nearest shown row in its
    // direction; below it there is none, above it row 0.
    w()._entry_arrow(w().hull_tree, TolvexModTool::Direction::down);
    EXPECT_EQ(w().hull_tree->selected_row(), 1);
    EXPECT_EQ(focus(), w().hull_tree);
    w()._entry_arrow(w().hull_tree, TolvexModTool::Direction::up);
    EXPECT_EQ(w().hull_tree->selected_row(), 0);
    EXPECT_EQ(w()._hull_selected_idx, 0);
}

TEST_F(DetailPanelTest, LivePreviewFollowsTheFields)
{
    analyse();
    w()._hull_load_entry(2);  // original 120
    w().hull_edit_entry->setText(QStringLiteral("60"));
    EXPECT_EQ(hull_drawing(), preview_hull(120, 60));
    w().hull_edit_entry->setText(QStringLiteral("abc"));
    EXPECT_EQ(hull_drawing(), preview_hull(120, 60));
    w().hull_edit_entry->setText(QStringLiteral("-4"));
    EXPECT_EQ(hull_drawing(), preview_hull(120, 1));

    edit_comp(w().session(), 0, [](ComponentEntry& e) { e.y_new = 0.2; });
    w()._comp_load_entry(0);
    w().comp_entry_y->setText(QStringLiteral("zz"));
    w().comp_entry_x->setText(QStringLiteral("0,123"));
    // Drawn as typed, unrounded; the Y field holds no number: stored value.
    EXPECT_EQ(comp_drawing(), preview_comp(0.75, 1.0, 0.123, 0.2));
    EXPECT_EQ(text_at(comp_drawing(), 39, 94 - 15).text, "0.123");
    w().comp_entry_x->setText(QString());
    EXPECT_EQ(comp_drawing(), preview_comp(0.75, 1.0, std::nullopt, 0.2));
}

TEST_F(DetailPanelTest, AnAnalysisKeepsAPanelOnlyWhileItsIndexNamesTheSameEntry)
{
    analyse();
    w()._hull_load_entry(2);
    w()._comp_load_entry(1);

    // Same files again: the panels stay, only the previews are emptied.
    w()._analyse();
    EXPECT_EQ(w()._hull_selected_idx, 2);
    EXPECT_EQ(w().hull_sel_orig->text(), QStringLiteral("120"));
    EXPECT_EQ(hull_drawing(), preview_empty());
    w().hull_edit_entry->setText(QStringLiteral("30"));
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
    EXPECT_FALSE(w()._hull_selected_idx);
    EXPECT_FALSE(w()._comp_selected_idx);
    EXPECT_EQ(w().hull_sel_lbl->text(), QStringLiteral("–"));
    EXPECT_EQ(w().comp_entry_x->text(), QString());
    w().comp_entry_x->setText(QStringLiteral("0.5"));
    w()._comp_apply();
    w().hull_edit_entry->setText(QStringLiteral("5"));
    w()._hull_apply();
    EXPECT_FALSE(w().session().comp_data()[1].x_new);
    EXPECT_FALSE(w().session().hull_data()[0].new_value);
    EXPECT_EQ(hull_drawing(), preview_empty());
    EXPECT_EQ(comp_drawing(), preview_empty());
}

TEST_F(DetailPanelTest, CommandsThatChangeTheShownEntriesReloadThePanelsAndLeaveTheFocus)
{
    analyse();
    w().nb->setCurrentIndex(1);
    w()._hull_load_entry(0);
    w()._comp_load_entry(2);
    const HullEntry& hull = w().session().hull_data()[0];
    const ComponentEntry& comp = w().session().comp_data()[2];
    // Fields typed over but not applied, and the focus in the table.
    const auto stale = [this] {
        w().hull_edit_entry->setText(QStringLiteral("7.0"));
        w().comp_entry_x->setText(QStringLiteral("7.0"));
        w().comp_entry_y->setText(QStringLiteral("7.0"));
        w().hull_tree->setFocus(Qt::OtherFocusReason);
    };
    // Reset values, like an analysis, leaves both size previews empty.
    const auto expect_reloaded = [&](const char* after, bool empty_previews = false) {
        EXPECT_EQ(w().hull_edit_entry->text().toStdString(), hull_field_text(hull)) << after;
        EXPECT_EQ(w().comp_entry_x->text().toStdString(), comp_field_text(comp.x_orig, comp.x_new)) << after;
        EXPECT_EQ(w().comp_entry_y->text().toStdString(), comp_field_text(comp.y_orig, comp.y_new)) << after;
        if (empty_previews) {
            EXPECT_EQ(hull_drawing(), preview_empty()) << after;
            EXPECT_EQ(comp_drawing(), preview_empty()) << after;
        } else {
            EXPECT_EQ(hull_drawing(), preview_hull(hull.original, hull.new_value.value_or(hull.original))) << after;
            EXPECT_EQ(comp_drawing(), preview_comp(comp.x_orig, comp.y_orig, comp.x_new, comp.y_new)) << after;
        }
        EXPECT_EQ(focus(), w().hull_tree) << after;
    };

    stale();
    w()._preview();
    EXPECT_EQ(w().hull_edit_entry->text(), QStringLiteral("6"));
    EXPECT_EQ(w().comp_entry_x->text(), QStringLiteral("0.25"));
    expect_reloaded("Preview");
    // Enter now keeps the computed value.
    QTest::keyClick(w().hull_edit_entry, Qt::Key_Return);
    EXPECT_EQ(hull.new_value, 6);

    stale();
    w().set_comp_custom(QStringLiteral("0.5"));
    w().set_comp_frac(QStringLiteral("Custom value"));
    w()._recalc();
    EXPECT_EQ(w().comp_entry_x->text(), QStringLiteral("0.75"));
    expect_reloaded("Recalculate");

    stale();
    dialogs->yes_no_answers = {true};
    w()._reset_values();
    EXPECT_EQ(w().hull_edit_entry->text(), QStringLiteral("36"));
    expect_reloaded("Reset values", true);

    stale();
    w()._mass_apply(SearchMode::Hull, {0, 1}, 9, std::nullopt, std::nullopt);
    w()._mass_apply(SearchMode::Comp, {2}, std::nullopt, 0.2, std::nullopt);
    EXPECT_EQ(w().hull_edit_entry->text(), QStringLiteral("9"));
    EXPECT_EQ(w().comp_entry_x->text(), QStringLiteral("0.2"));
    expect_reloaded("bulk apply");
}

} // namespace
} // namespace tolvex::test
