// Renders the two entry tabs with a selected row, their detail panels and
// size previews, and the help window, into PNG files in the build folder
// (detail_hulls.png, detail_comps.png, help.png), for looking at them; and
// checks that the panels show every line of every label of the examples.

#include "ui/main_window.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/help_window.h"
#include "ui/search_bar.h"
#include "ui/size_preview_canvas.h"
#include "ui/theme.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/window_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_app.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvex::test {
namespace {

TEST(DetailRender, EntryTabsAndHelpWindowToPng)
{
    prepare_test_app();
    auto fake = std::make_unique<FakeDialogs>();
    FakeDialogs* dialogs = fake.get();
    TolvexModTool window(std::move(fake), private_settings_path());
    window.set_setting(SettingField::SrcPath, QDir::cleanPath(QStringLiteral(TOLVEX_EXAMPLES)));
    window.show();
    window._analyse();
    window._preview();
    ASSERT_GE(window.session().hull_data().size(), 2u);
    ASSERT_GE(window.session().comp_data().size(), 2u);

    // A ship hull typed down to 1: the after-bar turns into the warning.
    notebook(window)->setCurrentIndex(1);
    hull_tab(window).table()->select_row(0);
    detail_field(hull_tab(window), 0)->setText(QStringLiteral("1"));
    QApplication::processEvents();
    const QImage canvas = detail_canvas(hull_tab(window))->grab().toImage();
    EXPECT_EQ(canvas.pixelColor(10, 10), theme::color(theme::BG_CARD));
    EXPECT_EQ(canvas.pixelColor(57, 50), theme::color(theme::TEXT_DIM));   // before-bar
    EXPECT_EQ(canvas.pixelColor(142, 101), theme::color(theme::WARN));     // 2-pixel after-bar
    EXPECT_EQ(canvas.pixelColor(142, 99), theme::color(theme::BG_CARD));   // nothing above it
    EXPECT_TRUE(window.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/detail_hulls.png"), "PNG"));

    notebook(window)->setCurrentIndex(2);
    comp_tab(window).table()->select_row(1);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/detail_comps.png"), "PNG"));

    // The smallest window.
    window.resize(900, 600);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/detail_comps_small.png"), "PNG"));

    auto* help = new HelpWindow(&window);
    help->show();
    QApplication::processEvents();
    EXPECT_TRUE(help->grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/help.png"), "PNG"));
    help->close();
    EXPECT_TRUE(dialogs->calls.isEmpty());
    window.close();
}

// A window, shown, after Analyze of the examples folder.
std::unique_ptr<TolvexModTool> analysed_examples()
{
    prepare_test_app();
    auto window = std::make_unique<TolvexModTool>(std::make_unique<FakeDialogs>(), private_settings_path());
    window->set_setting(SettingField::SrcPath, QDir::cleanPath(QStringLiteral(TOLVEX_EXAMPLES)));
    window->show();
    window->_analyse();
    return window;
}

// Height of `text` wrapped at `width` pixels in the label's font.
int wrapped_height(const QLabel* label, int width)
{
    const QRect room(0, 0, width, 10000);
    return QFontMetrics(label->font()).boundingRect(room, Qt::AlignLeft | Qt::TextWordWrap, label->text()).height();
}

// The label wraps at 230 pixels and is high enough for all its lines.
void expect_all_lines(const QLabel* label, const std::string& text)
{
    ASSERT_EQ(label->text().toStdString(), text);
    EXPECT_EQ(label->width(), 230) << text;
    EXPECT_GE(label->contentsRect().height(), wrapped_height(label, 230)) << text;
}

TEST(DetailRender, PanelsShowEveryLineOfTheExampleLabels)
{
    const std::unique_ptr<TolvexModTool> shown = analysed_examples();
    TolvexModTool& window = *shown;
    ASSERT_FALSE(window.session().hull_data().empty());
    ASSERT_FALSE(window.session().comp_data().empty());

    // At the opening size and at the smallest one.
    for (const QSize size : {window.size(), QSize(900, 600)}) {
        window.resize(size);
        notebook(window)->setCurrentIndex(1);
        for (std::size_t i = 0; i < window.session().hull_data().size(); ++i) {
            hull_tab(window).load_entry(static_cast<int>(i));
            QApplication::processEvents();
            expect_all_lines(detail_label(hull_tab(window)), window.session().hull_data()[i].label());
        }
        notebook(window)->setCurrentIndex(2);
        for (std::size_t i = 0; i < window.session().comp_data().size(); ++i) {
            comp_tab(window).load_entry(static_cast<int>(i));
            QApplication::processEvents();
            expect_all_lines(detail_label(comp_tab(window)), window.session().comp_data()[i].label());
        }
    }

    // A label of two lines: both are drawn (detail_comps_wrapped.png). The
    // examples' longest label ends within a pixel of the wrap width, where
    // the face's hinting decides; this one wraps in any face.
    QTemporaryDir wrapped;
    ASSERT_TRUE(wrapped.isValid());
    write_file(wrapped.filePath("ComponentDefinitions_Example.xml"),
               "<ComponentDefinitionList><ComponentDefinition><ComponentId>103</ComponentId>"
               "<Name>Flak Battery with Twin Barrels</Name><BodyScaling><X>1.35</X><Y>0.9</Y></BodyScaling>"
               "</ComponentDefinition></ComponentDefinitionList>");
    window.resize(1280, 860);
    window.set_setting(SettingField::SrcPath, wrapped.path());
    window._analyse();
    ASSERT_EQ(window.session().comp_data().size(), 1u);
    comp_tab(window).load_entry(0);
    QApplication::processEvents();
    QLabel* label = detail_label(comp_tab(window));
    const int line = QFontMetrics(label->font()).lineSpacing();
    ASSERT_GE(wrapped_height(label, 230), 2 * line - 1);
    const QImage drawn = label->grab().toImage();
    int ink_rows_in_second_line = 0;
    for (int y = line; y < std::min(drawn.height(), 2 * line); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixelColor(x, y) != theme::color(theme::BG_PANEL)) {
                ++ink_rows_in_second_line;
                break;
            }
        }
    }
    EXPECT_GT(ink_rows_in_second_line, line / 3);
    EXPECT_TRUE(window.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/detail_comps_wrapped.png"), "PNG"));
    window.close();
}

// Pixels of `image` that differ from `background`: the ink of its text.
int ink_of(const QImage& image, const QColor& background)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) != background ? 1 : 0;
    return n;
}

// A file name or a component name longer than the wrap width is broken
// across lines instead of being cut at the label's edge: the label draws as
// much ink as its whole text drawn on one line.
TEST(DetailRender, WordsWiderThanTheLabelAreBrokenAcrossLines)
{
    prepare_test_app();
    QTemporaryDir src;
    ASSERT_TRUE(src.isValid());
    write_file(src.filePath("ShipHulls_ExpansionPackTwoRebalanceWithExtraHulls.xml"),
               "<ShipHullList><ShipHull><Name>Corvette</Name><DisplaySize>36</DisplaySize></ShipHull></ShipHullList>");
    write_file(src.filePath("ComponentDefinitions_Example.xml"),
               "<ComponentDefinitionList><ComponentDefinition><ComponentId>7</ComponentId>"
               "<Name>Experimental_Phased_Array_Plasma_Lance_MarkIV</Name><BodyScaling><X>1.5</X><Y>1.0</Y>"
               "</BodyScaling></ComponentDefinition></ComponentDefinitionList>");
    TolvexModTool window(std::make_unique<FakeDialogs>(), private_settings_path());
    window.set_setting(SettingField::SrcPath, src.path());
    window.show();
    window._analyse();
    ASSERT_EQ(window.session().hull_data().size(), 1u);
    ASSERT_EQ(window.session().comp_data().size(), 1u);
    notebook(window)->setCurrentIndex(1);
    hull_tab(window).load_entry(0);
    notebook(window)->setCurrentIndex(2);
    comp_tab(window).load_entry(0);

    const QColor panel = theme::color(theme::BG_PANEL);
    for (QLabel* label : {detail_label(hull_tab(window)), detail_label(comp_tab(window))}) {
        SCOPED_TRACE(label->text().toStdString());
        notebook(window)->setCurrentIndex(label == detail_label(hull_tab(window)) ? 1 : 2);
        QApplication::processEvents();
        EXPECT_EQ(label->width(), 230);
        QLabel whole(label->text());
        whole.setFont(label->font());
        whole.setStyleSheet(label->styleSheet());
        whole.adjustSize();
        ASSERT_GT(whole.width(), 230 + 60) << "a word wider than the label";
        const int expected = ink_of(whole.grab().toImage(), panel);
        const int drawn = ink_of(label->grab().toImage(), panel);
        EXPECT_GT(drawn, expected * 95 / 100) << "ink drawn " << drawn << " of " << expected;
        EXPECT_LT(drawn, expected * 105 / 100) << "ink drawn " << drawn << " of " << expected;
    }
    EXPECT_TRUE(window.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/detail_long_words.png"), "PNG"));
    window.close();
}

// At the smallest window size the component table's label column is
// narrower than the labels. They are shortened in the middle, so that the
// names at their ends show, and a cell that is shortened tells its whole
// text as a tooltip; one that is not shortened tells nothing.
TEST(DetailRender, NarrowLabelsKeepTheirEndsAndTellTheWholeTextAsATooltip)
{
    const std::unique_ptr<TolvexModTool> shown = analysed_examples();
    TolvexModTool& window = *shown;
    ASSERT_GE(window.session().comp_data().size(), 3u);
    window.resize(900, 600);
    notebook(window)->setCurrentIndex(2);
    QApplication::processEvents();

    EntryTableView* table = comp_tab(window).table();
    const EntryTableModel* model = comp_tab(window).model();
    const auto label_of = [&](int row) { return QString::fromStdString(window.session().comp_data().at(row).label()); };
    ASSERT_LT(table->columnWidth(0), QFontMetrics(table->font()).horizontalAdvance(label_of(0)))
        << "the label column is narrower than the labels";
    // Rows 0 and 2 carry the same mark, so only their texts can differ.
    ASSERT_EQ(row_marks(*model, 0), row_marks(*model, 2));
    const auto cell_image = [&](int row, int column) {
        return table->viewport()->grab(table->visualRect(model->index(row, column))).toImage();
    };
    EXPECT_NE(cell_image(0, 0), cell_image(2, 0)) << "both read \"Comp.Def._Example.xml /…\"";
    EXPECT_TRUE(window.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/detail_comps_narrow.png"), "PNG"));

    const auto tooltip_at = [&](int row, int column) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        const QPoint at = table->visualRect(model->index(row, column)).center();
        QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    for (int row : {0, 2})
        EXPECT_EQ(tooltip_at(row, 0), label_of(row));
    EXPECT_EQ(tooltip_at(0, model->column_of("x_orig")), QString()) << "a number that shows whole";

    window.resize(1280, 860);
    QApplication::processEvents();
    EXPECT_EQ(tooltip_at(0, 0), QString()) << "a label that shows whole";
    QToolTip::hideText();
    window.close();
}

TEST(DetailRender, AShortenedLabelKeepsItsNameWholeWhileThereIsRoom)
{
    const QFontMetrics metrics(theme::font(theme::FONT_SMALL));
    const QString label = QStringLiteral("Comp.Def._Example.xml / Flak Battery");
    const QString name = QStringLiteral(" / Flak Battery");
    const int whole = metrics.horizontalAdvance(label);
    const int name_width = metrics.horizontalAdvance(name);
    EXPECT_EQ(shorten_label(label, metrics, whole), label);
    for (const int width : {whole - 1, name_width + metrics.horizontalAdvance(QStringLiteral("C…l")) + 2}) {
        const QString shown = shorten_label(label, metrics, width);
        EXPECT_TRUE(shown.endsWith(name) && shown.startsWith(QLatin1Char('C'))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
    }
    // Too narrow even for the name: the whole label gives way in its middle.
    const QString shown = shorten_label(label, metrics, name_width);
    EXPECT_TRUE(shown.startsWith(QLatin1Char('C')) && shown.endsWith(QLatin1Char('y'))) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), name_width) << shown.toStdString();
}

// Pixels of `image` of exactly colour `c`.
int pixels_of(const QImage& image, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == c ? 1 : 0;
    return n;
}

TEST(DetailRender, TextCursorsTakeTheirFieldsColour)
{
    prepare_test_app();
    TolvexModTool window(std::make_unique<FakeDialogs>(), private_settings_path());
    window.set_setting(SettingField::SrcPath, QDir::cleanPath(QStringLiteral(TOLVEX_EXAMPLES)));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window._analyse();
    notebook(window)->setCurrentIndex(1);
    hull_tab(window).load_entry(0);
    notebook(window)->setCurrentIndex(2);
    comp_tab(window).load_entry(0);
    window._open_search();

    // An empty field with the focus shows nothing but its cursor: a line in
    // the field's colour, not the inverted background (#ded9d2).
    const QColor inverted = QColor(0xff - 0x21, 0xff - 0x26, 0xff - 0x2d);
    struct Field {
        QLineEdit* field;
        const char* colour;
        int tab;
    };
    const Field fields[] = {
        {detail_field(hull_tab(window), 0), theme::ACCENT2, 1},
        {detail_field(comp_tab(window), 0), theme::ACCENT2, 2},
        {detail_field(comp_tab(window), 1), theme::GOLD, 2},
        {bar_field(*comp_tab(window).search_bar(), "searchField"), theme::TEXT_MAIN, 2},
        {text_field(window, "srcField"), theme::TEXT_MAIN, 0},
        {text_field(window, "dstField"), theme::TEXT_MAIN, 0},
        {text_field(window, "hullCustomField"), theme::TEXT_MAIN, 0},
        {text_field(window, "compCustomField"), theme::TEXT_MAIN, 0},
    };
    for (const auto& [field, colour, tab] : fields) {
        notebook(window)->setCurrentIndex(tab);
        field->clear();
        field->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(field->hasFocus());
        const QImage drawn = field->grab().toImage();
        const int line = QFontMetrics(field->font()).height();
        EXPECT_GE(pixels_of(drawn, theme::color(colour)), line - 2) << "tab " << tab << ", " << colour;
        EXPECT_EQ(pixels_of(drawn, inverted), 0) << "tab " << tab << ", " << colour;
    }
    detail_field(comp_tab(window), 1)->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/detail_cursor.png"), "PNG"));
    window.close();
}

} // namespace
} // namespace tolvex::test
