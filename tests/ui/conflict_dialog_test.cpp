// The conflict dialog: opened by an analysis whose settings file holds
// changed originals, Keep and Recalculate, closing through the title bar,
// its layout, and a rendering to conflict_dialog.png in the build folder.

#include "ui/conflict_dialog.h"

#include "core/settings/settings_document.h"
#include "ui/entry_table_model.h"
#include "ui/main_window.h"
#include "ui/search_bar.h"
#include "ui/theme.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/window_test_support.h"
#include "tests/support/test_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tolvex::test {
namespace {

using namespace theme;

// Two hulls with DisplaySize 36 and 100. Their positions 0 and 1 are the ::0 and ::1 in the hull
// keys of SETTINGS.
const char* const HULLS =
    "<ShipHullList>\n"
    "  <ShipHull><Name>Corvette</Name><DisplaySize>36</DisplaySize></ShipHull>\n"
    "  <ShipHull><Name>Carrier</Name><DisplaySize>100</DisplaySize></ShipHull>\n"
    "</ShipHullList>\n";

// Corvette matches; Carrier was 120 when saved; Laser's X was 0.5; Rack had
// a Y of 1.0 then and none now.
const char* const SETTINGS = R"({
  "hull_overrides": {
    "ShipHulls_A.xml::0": {"original": 36, "new_value": 6},
    "ShipHulls_A.xml::1": {"original": 120, "new_value": 20}
  },
  "comp_overrides": {
    "ComponentDefinitions_W.xml::12::0": {"x_orig": 0.5, "y_orig": 1.0, "x_new": 0.1, "y_new": 0.2},
    "ComponentDefinitions_W.xml::13::1": {"x_orig": 2.25, "y_orig": 1.0, "x_new": 0.45, "y_new": null}
  }
})";

// This is the status that _analyse leaves. Seeing it while the dialog is open shows the analysis
// finished behind the dialog; seeing it after a title-bar close shows nothing was applied.
const char* const ANALYSIS_STATUS =
    "Analysis: 1 ShipHull files (2 entries)  ·  1 ComponentDef files (2 entries)";

// Collects the text of every QLabel below w, in findChildren order. The first test relies on this
// order being the header first, then one name line and one value line per card.
QStringList label_texts(const QWidget* w)
{
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        out << l->text();
    return out;
}

} // namespace

class ConflictDialogTest : public ::testing::Test {
protected:
    // The settings file is written before the window is built with its path. The analysis then
    // runs against src, so every test starts with the conflict dialog already opened.
    void SetUp() override
    {
        prepare_test_app();
        ASSERT_TRUE(src.isValid() && cfg_dir.isValid());
        write_file(src.filePath("ShipHulls_A.xml"), HULLS);
        write_file(src.filePath("ComponentDefinitions_W.xml"), TWO_COMPONENTS);
        const QString cfg = cfg_dir.filePath(QStringLiteral("settings.json"));
        write_file(cfg, SETTINGS);
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TolvexModTool>(std::move(fake), cfg);
        window->show();
        window->set_setting(SettingField::SrcPath, src.path());
        window->_analyse();
    }

    // Returns the dialog the window holds. When there is none, the EXPECT records the failure.
    ConflictDialog& dialog()
    {
        EXPECT_TRUE(window->conflict_dialog());
        return *window->conflict_dialog();
    }

    // conflict_choices gives one (Keep, Recalculate) pair per card, in card order, and this clicks
    // the second of pair `card`. `.at` throws for a card number that does not exist.
    void choose_recalculate(int card)
    {
        conflict_choices(dialog()).at(static_cast<std::size_t>(card)).second->click();
    }

    // Lets a closed dialog go away.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Reads a table cell by its column name, e.g. "neu" for the new value, rather than by
    // position.
    QString hull_cell(int row, const char* column) { return cell(hull_tab(*window).model(), row, column); }
    QString comp_cell(int row, const char* column) { return cell(comp_tab(*window).model(), row, column); }

    QTemporaryDir src;
    QTemporaryDir cfg_dir;
    // A raw view of the FakeDialogs that `window` owns after the move; it is usable only while
    // `window` lives.
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TolvexModTool> window;
};

TEST_F(ConflictDialogTest, AnalysisOpensItWithoutWaitingAndListsHullsFirst)
{
    // The pointer is already set when _analyse returns, so the dialog was shown without blocking
    // the analysis.
    ASSERT_TRUE(window->conflict_dialog());
    ConflictDialog& d = dialog();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Konflikte"));
    EXPECT_EQ(d.windowModality(), Qt::ApplicationModal);
    // The dialog opens at a fixed 700×480.
    EXPECT_EQ(d.size(), QSize(700, 480));
    EXPECT_EQ(d.parentWidget(), window.get());
    // The analysis went on behind it.
    EXPECT_EQ(window->status_text(), QString::fromUtf8(ANALYSIS_STATUS));
    // No message box was shown during the analysis.
    EXPECT_TRUE(dialogs->calls.isEmpty());

    const QStringList texts = label_texts(&d);
    // There are three conflicts. Corvette is not among them because its saved original 36 still
    // matches the file. Carrier changed from 120 to 100, Laser's X from 0.5 to 0.75, and Rack lost
    // its Y of 1.0. Hull cards come before component cards.
    EXPECT_EQ(texts.value(0), QStringLiteral("3 conflict(s) – the original value has changed"));
    EXPECT_EQ(texts.mid(1), (QStringList{
                                QStringLiteral("ShipHulls_A.xml / Carrier"),
                                QStringLiteral("Original: 120 → current: 100  |  Saved: 20"),
                                QStringLiteral("Comp.Def._W.xml / Laser"),
                                QStringLiteral("X: 0.5→0.75  Y: 1.0→1.0  |  Saved: X=0.1 Y=0.2"),
                                QStringLiteral("Comp.Def._W.xml / Rack"),
                                QStringLiteral("X: 2.25→2.25  Y: 1.0→–  |  Saved: X=0.45 Y=–"),
                            }));
    // Every card starts on Keep.
    for (const auto& [keep, recalc] : conflict_choices(d)) {
        EXPECT_TRUE(keep->isChecked());
        EXPECT_EQ(recalc->text(), QStringLiteral("Recalculate"));
    }

    // Entries behind the dialog: the matched one restored, conflicts without values.
    EXPECT_EQ(window->session().hull_data()[0].status, EntryStatus::Normal);
    // Corvette's saved value 6 is back in the table because its record matched.
    EXPECT_EQ(hull_cell(0, "neu"), QStringLiteral("6"));
    EXPECT_EQ(window->session().hull_data()[1].status, EntryStatus::Conflict);
    EXPECT_EQ(hull_cell(1, "neu"), QStringLiteral("–"));
}

TEST_F(ConflictDialogTest, ApplySelectionKeepsOrDropsTheSavedValuesAndReportsEveryRecord)
{
    // With hulls listed first, card 0 is Carrier, card 1 is Laser and card 2 is Rack.
    choose_recalculate(1);  // Laser
    conflict_apply(dialog())->click();
    // The closed dialog's deletion is posted as an event. Sending DeferredDelete events runs it,
    // so conflict_dialog() can be checked afterwards.
    settle();
    EXPECT_FALSE(window->conflict_dialog());

    // Carrier was kept, so its saved 20 becomes the new value and the conflict ends.
    const HullEntry& carrier = window->session().hull_data()[1];
    EXPECT_EQ(carrier.status, EntryStatus::Normal);
    EXPECT_EQ(hull_cell(1, "neu"), QStringLiteral("20"));
    const ComponentEntry& laser = window->session().comp_data()[0];
    // Laser was recalculated, so it stays in conflict with both new values shown as "–".
    EXPECT_EQ(laser.status, EntryStatus::Conflict);
    EXPECT_EQ(comp_cell(0, "x_neu"), QStringLiteral("–"));
    EXPECT_EQ(comp_cell(0, "y_neu"), QStringLiteral("–"));
    const ComponentEntry& rack = window->session().comp_data()[1];
    // Rack was kept. x_new is the saved 0.45, and y_new stays empty because the saved y_new was
    // null.
    EXPECT_EQ(rack.status, EntryStatus::Normal);
    EXPECT_EQ(rack.x_new, 0.45);
    EXPECT_FALSE(rack.y_new);

    // Every record is counted as resolved, including Laser, which stays in conflict after
    // Recalculate.
    EXPECT_EQ(window->status_text(), QStringLiteral("3 conflict(s) resolved."));
    EXPECT_EQ(window->status_color(), QLatin1String(GOLD));
}

TEST_F(ConflictDialogTest, RecalculateOnAHullLeavesItInConflictWithoutAValue)
{
    // Card 0 is Carrier.
    choose_recalculate(0);
    conflict_apply(dialog())->click();
    EXPECT_EQ(window->session().hull_data()[1].status, EntryStatus::Conflict);
    EXPECT_FALSE(window->session().hull_data()[1].new_value);
    // Laser's card was left on Keep, so it gets its saved X of 0.1.
    EXPECT_EQ(window->session().comp_data()[0].x_new, 0.1);
}

TEST_F(ConflictDialogTest, ClosingThroughTheTitleBarAppliesNothing)
{
    // Recalculate is chosen before the close, to show that a choice made but not applied has no
    // effect.
    choose_recalculate(0);
    dialog().close();
    settle();
    EXPECT_FALSE(window->conflict_dialog());
    EXPECT_EQ(window->session().hull_data()[1].status, EntryStatus::Conflict);
    EXPECT_FALSE(window->session().hull_data()[1].new_value);
    EXPECT_EQ(window->session().comp_data()[1].status, EntryStatus::Conflict);
    EXPECT_EQ(hull_cell(1, "neu"), QStringLiteral("–"));
    // The status is still the analysis status, so no resolution report was written.
    EXPECT_EQ(window->status_text(), QString::fromUtf8(ANALYSIS_STATUS));
}

TEST_F(ConflictDialogTest, OnlyCtrlSWorksInTheDialogAndUndecidedConflictsKeepTheirSavedRecords)
{
    // Tab 1 holds the hull table. Carrier is loaded so that a later F3 jump would show up in the
    // detail field.
    notebook(*window)->setCurrentIndex(1);
    hull_tab(*window).load_entry(1);  // Carrier, in conflict
    ConflictDialog& d = dialog();
    // The dialog must be the active window for keyClick shortcuts to reach it.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));

    const QString cfg = cfg_dir.filePath(QStringLiteral("settings.json"));
    // Reads the settings file back and checks the two conflicted records as SETTINGS wrote them:
    // Carrier with 120 and 20, and Rack with Y original 1.0, X 0.45 and no Y. Two hull and two
    // component records must remain.
    const auto expect_saved_as_read = [&cfg](const char* when) {
        const ParseResult read = read_settings_file(cfg.toStdString());
        ASSERT_TRUE(read.doc) << when;
        const auto& hulls = read.doc->hull_overrides.records;
        ASSERT_EQ(hulls.size(), 2u) << when;
        const auto& carrier = std::get<HullOverride>(hulls.at("ShipHulls_A.xml::1"));
        EXPECT_EQ(carrier.original, 120) << when;
        EXPECT_EQ(carrier.new_value, 20) << when;
        const auto& comps = read.doc->comp_overrides.records;
        ASSERT_EQ(comps.size(), 2u) << when;
        const auto& rack = std::get<CompOverride>(comps.at("ComponentDefinitions_W.xml::13::1"));
        EXPECT_EQ(rack.y_orig, 1.0) << when;
        EXPECT_EQ(rack.x_new, 0.45) << when;
        EXPECT_EQ(rack.y_new, std::nullopt) << when;
    };

    // Ctrl+S in the dialog saves. Ctrl+F and F3 do nothing: the search bar
    // would open behind the dialog, out of reach.
    QFile::remove(cfg);
    // The file was removed just before, so what is read back can only be what this Ctrl+S wrote.
    QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(window->status_text(), QStringLiteral("Config saved: ") + QDir::toNativeSeparators(cfg));
    expect_saved_as_read("Ctrl+S in the dialog");
    QTest::keyClick(&d, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(hull_tab(*window).search_bar()->isVisible());
    // Ctrl+F is also sent to a child of the dialog, so a shortcut started from inside the dialog
    // is covered too.
    QTest::keyClick(conflict_apply(d), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(hull_tab(*window).search_bar()->isVisible());
    // The search bar is opened directly and given a hit for "corvette". If F3 worked, it would
    // change the info text and load Corvette.
    window->_open_search();
    bar_field(*hull_tab(*window).search_bar(), "searchField")->setText(QStringLiteral("corvette"));
    const QString info = bar_info(*hull_tab(*window).search_bar());
    QTest::keyClick(&d, Qt::Key_F3);
    EXPECT_EQ(bar_info(*hull_tab(*window).search_bar()), info);
    // 100 is Carrier's current DisplaySize, which is shown while it is in conflict. Corvette would
    // show 36.
    EXPECT_EQ(detail_field(hull_tab(*window), 0)->text(), QStringLiteral("100")) << "F3 loaded no hit";
    EXPECT_TRUE(window->conflict_dialog());

    // Closed without a choice: the next saves still hold the saved records.
    d.close();
    settle();
    // Saving twice checks that the undecided records survive both the first save and a save made
    // from the file it wrote.
    window->_save_config();
    expect_saved_as_read("after closing");
    window->_save_config();
    expect_saved_as_read("a second save");
    // No message box was shown at any point.
    EXPECT_TRUE(dialogs->calls.isEmpty());
}

TEST_F(ConflictDialogTest, KeepShowsTheRestoredValueInTheDetailPanel)
{
    notebook(*window)->setCurrentIndex(1);
    hull_tab(*window).load_entry(1);
    // While in conflict, the field shows the file's current 100, not a new value.
    EXPECT_EQ(detail_field(hull_tab(*window), 0)->text(), QStringLiteral("100"));
    conflict_apply(dialog())->click();
    // After Keep is applied, the loaded panel shows the restored 20 without being reloaded by
    // hand.
    EXPECT_EQ(detail_field(hull_tab(*window), 0)->text(), QStringLiteral("20"));
}

// The whole round of a changed original in the examples: saved at 36, the
// file says 40 at the next analysis, "Recalculate" is chosen and Ctrl+S
// pressed. The saved record is gone, so the analysis after that neither asks
// again nor brings the old value back.
TEST(ConflictRoundTrip, RecalculateDropsTheSavedRecordForGood)
{
    prepare_test_app();
    QTemporaryDir src;
    QTemporaryDir cfg_dir;
    ASSERT_TRUE(src.isValid() && cfg_dir.isValid());
    const QDir examples(QStringLiteral(TOLVEX_EXAMPLES));
    for (const QString& name : examples.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(examples.filePath(name), src.filePath(name))) << name.toStdString();
    const QString hulls_file = src.filePath(QStringLiteral("ShipHulls_Example.xml"));
    const QString cfg = cfg_dir.filePath(QStringLiteral("settings.json"));
    // Returns the saved Corvette record. It returns nullopt when the file cannot be parsed (also
    // recorded as a failure) or when the key is absent.
    const auto saved_corvette = [&cfg]() -> std::optional<HullOverride> {
        const ParseResult read = read_settings_file(cfg.toStdString());
        EXPECT_TRUE(read.doc);
        if (!read.doc)
            return std::nullopt;
        const auto& records = read.doc->hull_overrides.records;
        const auto found = records.find("ShipHulls_Example.xml::0");
        if (found == records.end())
            return std::nullopt;
        return std::get<HullOverride>(found->second);
    };

    auto fake = std::make_unique<FakeDialogs>();
    FakeDialogs* dialogs = fake.get();
    TolvexModTool window(std::move(fake), cfg);
    window.show();
    // The window must be active for the Ctrl+S key clicks below to reach it.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.set_setting(SettingField::SrcPath, src.path());
    window._analyse();
    // The preview computes 6 from 36, and Ctrl+S saves it together with the original 36.
    window._preview();
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(window.session().hull_data().at(0).label(), "ShipHulls_Example.xml / Escort · Corvette");
    const std::optional<HullOverride> before = saved_corvette();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->original, 36);
    EXPECT_EQ(before->new_value, 6);

    QByteArray text = read_file(hulls_file);
    // Exactly one match, so the replacement changes Corvette alone.
    ASSERT_EQ(text.count("<DisplaySize>36</DisplaySize>"), 1);
    write_file(hulls_file, text.replace("<DisplaySize>36</DisplaySize>", "<DisplaySize>40</DisplaySize>"));
    window._analyse();
    ASSERT_TRUE(window.conflict_dialog());
    ConflictDialog& d = *window.conflict_dialog();
    // Only Corvette's record conflicts, so the dialog has a single card.
    ASSERT_EQ(d.records().size(), 1u);
    conflict_choices(d).at(0).second->click();
    conflict_apply(d)->click();
    // Runs the posted deletion of the closed dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.conflict_dialog());
    // The window is activated again because the dialog took activation, so the next Ctrl+S reaches
    // the window.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(window.status_text(), QStringLiteral("Config saved: ") + QDir::toNativeSeparators(cfg));
    EXPECT_FALSE(saved_corvette());

    window._analyse();
    EXPECT_FALSE(window.conflict_dialog());
    // Without the record, the entry is New and has no value; nothing is restored and no dialog
    // opens.
    EXPECT_EQ(window.session().hull_data().at(0).status, EntryStatus::New);
    EXPECT_FALSE(window.session().hull_data().at(0).new_value);
    window._preview();
    // The existing comment's 1/6 gives 40 / 6 = 6.67, shown as 7.
    EXPECT_EQ(window.session().hull_data().at(0).new_value, 7);  // 40 at 1/6, not the 6 saved for 36
    EXPECT_EQ(cell(hull_tab(window).model(), 0, "neu"), QStringLiteral("7"));
    EXPECT_TRUE(dialogs->calls.isEmpty());
    window.close();
}

TEST(ConflictDialogLayout, CardsShareTheWidestWidthAndLongLabelsWrapAt600Pixels)
{
    prepare_test_app();
    // Carrier's record: 120 saved, 100 now, 20 saved as new. y fields are left unset for hulls.
    ConflictRecord hull;
    hull.type = ConflictRecord::Type::Hull;
    hull.idx = 3;
    hull.label = "ShipHulls_Core.xml / Heavy Carrier";
    hull.orig_saved = 120;
    hull.orig_current = 100;
    hull.new_saved = 20;

    ConflictRecord comp;
    comp.type = ConflictRecord::Type::Comp;
    comp.idx = 0;
    comp.label = "Comp.Def._Weapons.xml / Light Laser";
    comp.x_orig_saved = 0.5;
    comp.x_orig_current = 0.75;
    comp.y_orig_current = 1.0;  // the component had no Y when its value was saved
    comp.x_new_saved = 0.1;

    // A copy of the component record, differing only in its index and a label long enough to need
    // wrapping.
    ConflictRecord long_label = comp;
    long_label.idx = 1;
    long_label.label = "Comp.Def._Weapons_Expansion_Pack.xml / Very Long Experimental Phased Array "
                       "Plasma Lance Mark IV with Extended Cooling Fins and Reinforced Mounting Bracket";

    // The dialog is built directly from three records, with an empty second argument and no parent
    // window.
    ConflictDialog d({hull, comp, long_label}, {}, nullptr);
    d.show();
    // Lets the layout settle so widths and heights are final.
    QApplication::processEvents();

    const QList<QFrame*> cards =
        named<QWidget>(d, "conflictCards")->findChildren<QFrame*>(QStringLiteral("conflictCard"));
    ASSERT_EQ(cards.size(), 3);
    // Every card takes the width of the widest card.
    for (const QFrame* card : cards)
        EXPECT_EQ(card->width(), cards[0]->width());
    int widest_label = 0;
    for (QLabel* label : named<QWidget>(d, "conflictCards")->findChildren<QLabel*>()) {
        // No label grows past 600 pixels, which is the wrap width.
        EXPECT_LE(label->width(), 600) << label->text().toStdString();
        widest_label = std::max(widest_label, label->width());
    }
    const QList<QLabel*> labels = cards[2]->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    // Taller than two font lines minus 2 pixels of slack means the long label wrapped onto at
    // least two lines.
    EXPECT_GT(labels[0]->height(), 2 * QFontMetrics(labels[0]->font()).height() - 2);  // at least two lines
    // The long label is held at exactly the 600-pixel wrap width, so widest_label ends at 600.
    EXPECT_EQ(labels[0]->width(), 600);
    EXPECT_TRUE(d.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/conflict_dialog.png"), "PNG"));

    // The radio indicators are filled with BG_INPUT on the card's BG_CARD.
    const QImage drawn = d.grab().toImage();
    for (const auto& [keep, recalc] : conflict_choices(d)) {
        for (QRadioButton* button : {keep, recalc}) {
            QStyleOptionButton option;
            option.initFrom(button);
            // The style gives the indicator's rectangle. Its centre, shifted by one pixel, is
            // mapped into dialog coordinates to match the grabbed image.
            const QRect indicator = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
            const QPoint at = button->mapTo(&d, indicator.center() + QPoint(1, 1));
            // The checked one has its dot in the middle: look beside it.
            const QPoint fill = button->isChecked() ? at + QPoint(indicator.width() / 3, 0) : at;
            EXPECT_EQ(drawn.pixelColor(fill), color(BG_INPUT)) << button->text().toStdString();
            // The button's right edge at mid-height must show the card colour, so the button
            // paints no background of its own.
            const QPoint beside = button->mapTo(&d, QPoint(button->width() - 1, button->height() / 2));
            EXPECT_EQ(drawn.pixelColor(beside), color(BG_CARD)) << button->text().toStdString();
        }
    }

    // The list keeps the cards' width rather than the window's.
    d.resize(1200, 480);
    QApplication::processEvents();
    // With the widest label at 600, this is 600 + 20 margin + 2 frame = 622. The card keeps that
    // width at a window width of 1200.
    EXPECT_EQ(cards[0]->width(), widest_label + 2 * 10 + 2 * 1);  // margins and frame
}

} // namespace tolvex::test
