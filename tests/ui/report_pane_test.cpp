// The read-only report pane of the overview tab: text and lines, selection
// by mouse and keys, the clipboard, scroll ranges and colours.

#include "ui/report_pane.h"
#include "ui/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>

namespace tolvex::test {
namespace {

using Pos = ReportPane::Pos;

class ReportPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane.setFont(theme::font(theme::FONT_MONO));
        pane.resize(400, 200);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    QString clipboard() const { return QGuiApplication::clipboard()->text(); }

    // The viewport point on the left edge of character `col` of `line`, in
    // the middle of the line's height (for lines of ASCII characters).
    QPoint point_of(int line, int col) const
    {
        const QFontMetricsF fm(pane.font());
        return QPoint(4 + qRound(col * fm.horizontalAdvance(QLatin1Char('0'))),
                      4 + qRound((line + 0.5) * qCeil(fm.height())));
    }

    ReportPane pane;
};

TEST_F(ReportPaneTest, TextAndLinesRoundTripInUtf8)
{
    struct Case {
        const char* text;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"Escort · Corvette", {"Escort · Corvette"}},
        {"  Ship\n  →  36\n⚠ 2 entries", {"  Ship", "  →  36", "⚠ 2 entries"}},
        {"ends with a break\n", {"ends with a break", ""}},
        {"\n\n", {"", "", ""}},
    };
    for (const Case& c : cases) {
        pane.set_text(c.text);
        EXPECT_EQ(pane.toPlainText(), QString::fromUtf8(c.text)) << c.text;
        ASSERT_EQ(pane.line_count(), static_cast<int>(c.lines.size())) << c.text;
        for (int i = 0; i < pane.line_count(); ++i)
            EXPECT_EQ(pane.line_text(i), QString::fromUtf8(c.lines[static_cast<std::size_t>(i)])) << c.text;
    }
}

TEST_F(ReportPaneTest, SelectAllAndCopyPutTheExactTextOnTheClipboard)
{
    const char* text = "  Ship          Before  After\n\nShipHulls_A.xml\n    Escort · Corvette  36 →  6\n⚠ 1 entries";

    // Nothing selected: the copy key leaves the clipboard alone.
    pane.set_text(text);
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), QStringLiteral("before"));

    QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), QString::fromUtf8(text));

    // Columns count characters, not bytes: column 12 of line 3 follows "·".
    pane.select(Pos{3, 12}, Pos{4, 1});
    EXPECT_EQ(pane.selected_text(), QString::fromUtf8(" Corvette  36 →  6\n⚠"));
    // Backwards is the same range.
    pane.select(Pos{4, 1}, Pos{3, 12});
    pane.copy();
    EXPECT_EQ(clipboard(), QString::fromUtf8(" Corvette  36 →  6\n⚠"));
}

TEST_F(ReportPaneTest, NewTextDropsTheSelectionAndScrollsToTheTop)
{
    std::string long_text;
    for (int i = 0; i < 200; ++i)
        long_text += "line " + std::to_string(i) + std::string(100, '.') + "\n";
    pane.set_text(long_text);
    pane.select_all();
    pane.verticalScrollBar()->setValue(50);
    pane.horizontalScrollBar()->setValue(30);

    pane.set_text("short → text");
    EXPECT_FALSE(pane.has_selection());
    EXPECT_TRUE(pane.selected_text().isEmpty());
    EXPECT_EQ(pane.verticalScrollBar()->value(), 0);
    EXPECT_EQ(pane.horizontalScrollBar()->value(), 0);
    pane.copy();
    EXPECT_EQ(clipboard(), QStringLiteral("before"));
}

TEST_F(ReportPaneTest, MouseDragAndShiftClickSelectACharacterRange)
{
    pane.set_text("alpha → beta\ngamma · delta\nomega");
    QWidget* vp = pane.viewport();

    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, point_of(0, 2));
    QTest::mouseMove(vp, point_of(1, 3));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, point_of(1, 3));
    EXPECT_EQ(pane.selected_text(), QString::fromUtf8("pha → beta\ngam"));
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), QString::fromUtf8("pha → beta\ngam"));

    // Shift+click moves the end and keeps the start.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, point_of(2, 2));
    EXPECT_EQ(pane.selected_text(), QString::fromUtf8("pha → beta\ngamma · delta\nom"));

    // A plain click starts again: nothing selected.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, point_of(2, 1));
    EXPECT_FALSE(pane.has_selection());

    // Double-click selects the word under the pointer.
    QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, point_of(1, 10));
    EXPECT_EQ(pane.selected_text(), QStringLiteral("delta"));
}

TEST_F(ReportPaneTest, ScrollRangesFollowLineCountAndWidestLine)
{
    QScrollBar* v = pane.verticalScrollBar();
    QScrollBar* h = pane.horizontalScrollBar();

    pane.set_text("one\ntwo\nthree");
    EXPECT_EQ(v->maximum(), 0);
    EXPECT_EQ(h->maximum(), 0);

    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "x\n";
    pane.set_text(many);  // 1001 lines, the last one empty
    EXPECT_GT(v->pageStep(), 1);
    EXPECT_EQ(v->maximum() + v->pageStep(), 1001);

    // The widest line counts characters, wherever it stands: 300 arrows
    // (three bytes each) are as wide as 300 letters.
    std::string arrows;
    for (int i = 0; i < 300; ++i)
        arrows += "→";
    pane.set_text("short\n" + std::string(300, 'a') + "\nshort");
    const int letters_max = h->maximum();
    EXPECT_GT(letters_max, 0);
    EXPECT_EQ(pane.widest_line(), 300);
    pane.set_text("short\n" + arrows + "\nshort");
    EXPECT_EQ(pane.widest_line(), 300);
    EXPECT_EQ(h->maximum(), letters_max);
    pane.set_text(std::string(310, 'a'));
    EXPECT_GT(h->maximum(), letters_max);
}

TEST_F(ReportPaneTest, KeysAndWheelScrollButNeverEditTheText)
{
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "row " + std::to_string(i) + "\n";
    pane.set_text(text);
    const QString before = pane.toPlainText();
    QScrollBar* v = pane.verticalScrollBar();

    QTest::keyClick(&pane, Qt::Key_PageDown);
    EXPECT_EQ(v->value(), v->pageStep());
    QTest::keyClick(&pane, Qt::Key_Down);
    EXPECT_EQ(v->value(), v->pageStep() + 1);
    QTest::keyClick(&pane, Qt::Key_End);
    EXPECT_EQ(v->value(), v->maximum());
    QTest::keyClick(&pane, Qt::Key_PageUp);
    EXPECT_EQ(v->value(), v->maximum() - v->pageStep());
    QTest::keyClick(&pane, Qt::Key_Home);
    EXPECT_EQ(v->value(), 0);

    // One notch of the wheel scrolls down by whole lines.
    QWheelEvent wheel(QPointF(50, 50), pane.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane.viewport(), &wheel);
    EXPECT_EQ(v->value(), QApplication::wheelScrollLines());

    pane.select_all();
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClicks(&pane, QStringLiteral("typed"));
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Tab})
        QTest::keyClick(&pane, key);
    QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&pane, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(pane.toPlainText(), before);
}

TEST_F(ReportPaneTest, SelectedTextIsDrawnInTheSelectionColours)
{
    pane.set_text("xxxxxxxx\nxxxxxxxx");
    pane.select(Pos{0, 0}, Pos{0, 4});
    const QImage shot = pane.viewport()->grab().toImage();
    // Top left corner of the first character cell (above the glyph), and
    // the same spot of the first unselected line.
    const QPoint selected = point_of(0, 0) + QPoint(1, -qCeil(QFontMetricsF(pane.font()).height() / 2.0) + 1);
    EXPECT_EQ(shot.pixelColor(selected), theme::color(theme::ACCENT));
    const QPoint plain = point_of(1, 0) + QPoint(1, -qCeil(QFontMetricsF(pane.font()).height() / 2.0) + 1);
    EXPECT_EQ(shot.pixelColor(plain), theme::color(theme::BG_CARD));
}

} // namespace
} // namespace tolvex::test
