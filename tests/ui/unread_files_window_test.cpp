// The note under the status line that names the data files of an analysis
// that could not be read or are not well-formed.

#include "ui/main_window.h"
#include "ui/theme.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_app.h"
#include "tests/support/window_test_support.h"
#include "tests/support/test_files.h"
#include "core/views/unread_files.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tolvex::test {
namespace {

// A well-formed hull list with one named hull; written as ShipHulls_A.xml in every test and later
// to mend ShipHulls_B.xml, each copy adds one entry to the hull count.
const char* const ONE_HULL = "<ShipHullList><ShipHull><Name>Probe</Name><DisplaySize>3</DisplaySize></ShipHull>"
                             "</ShipHullList>";

// Each test gets a fresh temporary source folder holding one readable hull file, and a shown
// window whose boxes go to FakeDialogs, which records them instead of showing them.
class UnreadFilesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepare_test_app();
        ASSERT_TRUE(src.isValid());
        write_file(src.filePath("ShipHulls_A.xml"), ONE_HULL);
        auto fake = std::make_unique<FakeDialogs>();
        // A non-owning pointer taken before ownership moves into the window; it stays valid as
        // long as `window` lives.
        dialogs = fake.get();
        window = std::make_unique<TolvexModTool>(std::move(fake), private_settings_path());
        window->set_setting(SettingField::SrcPath, src.path());
        window->show();
    }

    QPushButton* line() { return unread_line(*window); }

    // The analysis command is called directly, then pending events are handled so that visibility
    // and layout changes land before the checks.
    void analyse()
    {
        window->_analyse();
        QApplication::processEvents();
    }

    // Declared before `window`, so the window is destroyed first and the temporary folder is
    // removed after it.
    QTemporaryDir src;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TolvexModTool> window;
};

TEST_F(UnreadFilesWindowTest, BrokenFilesAreNamedBesideTheStatusLineUntilTheNextAnalysis)
{
    // Only ShipHulls_A.xml is present, which gives the starting state with no note.
    analyse();
    EXPECT_FALSE(line()->isVisible()) << "every file was read";
    // Places a widget's rectangle in window coordinates, so that rectangles of different widgets,
    // and of the same widget across analyses, can be compared.
    const auto place_of = [this](const QWidget* w) { return QRect(w->mapTo(window.get(), QPoint()), w->size()); };
    const QRect tabs = place_of(notebook(*window));

    // A list cut off after its opening tags, which the parser rejects.
    write_file(src.filePath("ShipHulls_B.xml"), "<ShipHullList><ShipHull>");
    // A folder whose name looks like a component definitions file: it is counted as one but cannot
    // be read.
    ASSERT_TRUE(QDir(src.path()).mkpath("ComponentDefinitions_dir.xml"));
    analyse();

    // The status line counts every file as before.
    EXPECT_EQ(window->status_text(),
              QStringLiteral("Analysis: 2 ShipHull files (1 entries)  ·  1 ComponentDef files (0 entries)"));
    // The status line keeps ACCENT2; only the note is drawn in WARN.
    EXPECT_EQ(window->status_color(), QLatin1String(theme::ACCENT2));
    ASSERT_TRUE(line()->isVisible());
    EXPECT_EQ(line()->text(), QStringLiteral("⚠ 2 data files could not be read – show"));
    EXPECT_EQ(line()->palette().color(QPalette::ButtonText), theme::color(theme::WARN));
    // In the status line's row, at its right end: nothing below moves.
    const QRect note = place_of(line());
    const QRect status = place_of(status_line(*window));
    EXPECT_EQ(note.center().y(), status.center().y());
    // The note begins no further left than the end of the drawn status text, so it never covers
    // it.
    EXPECT_GE(note.left(), status.left() + QFontMetrics(status_line(*window)->font()).horizontalAdvance(window->status_text()));
    // QRect::right() is inclusive, hence width - 1: the note ends 20 pixels from the window's
    // right edge.
    EXPECT_EQ(window->width() - 1 - note.right(), 20);
    // The tabs have not moved, so the note takes no row of its own.
    EXPECT_EQ(place_of(notebook(*window)), tabs);
    // Reading errors open no box while the analysis runs.
    EXPECT_TRUE(dialogs->calls.isEmpty()) << "the analysis is not interrupted";
    EXPECT_TRUE(window->grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/unread_line.png"), "PNG"));

    // The click opens one warning box with one line per unread file, each given as "name: reason".
    line()->click();
    ASSERT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(dialogs->calls[0],
              (DialogCall{QStringLiteral("warning"), QStringLiteral("Unread data files"),
                          QStringLiteral("ShipHulls_B.xml: XML error: no element found at line 1, column 25\n"
                                         "ComponentDefinitions_dir.xml: cannot be read: it is a folder"),
                          {}, {}, {}}));

    // One file left broken: the note speaks of one file and lists it alone.
    ASSERT_TRUE(QDir(src.path()).rmdir("ComponentDefinitions_dir.xml"));
    analyse();
    EXPECT_EQ(line()->text(), QStringLiteral("⚠ 1 data file could not be read – show"));
    // The earlier box is dropped so that index 0 is this click's box.
    dialogs->calls.clear();
    line()->click();
    ASSERT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(dialogs->calls[0].text, QStringLiteral("ShipHulls_B.xml: XML error: no element found at line 1, column 25"));

    // Mended: the note is gone with the next analysis.
    write_file(src.filePath("ShipHulls_B.xml"), ONE_HULL);
    // Two readable hull files now give 2 entries, and with the folder removed there are no
    // component definition files.
    analyse();
    EXPECT_FALSE(line()->isVisible());
    EXPECT_EQ(place_of(notebook(*window)), tabs);
    EXPECT_EQ(window->status_text(),
              QStringLiteral("Analysis: 2 ShipHull files (2 entries)  ·  0 ComponentDef files (0 entries)"));
}

TEST_F(UnreadFilesWindowTest, AFailedAnalysisKeepsTheNoteOfTheLastOne)
{
    // A file that is not XML at all, so the first analysis shows the note.
    write_file(src.filePath("ShipHulls_B.xml"), "not xml");
    analyse();
    ASSERT_TRUE(line()->isVisible());

    window->set_setting(SettingField::SrcPath, src.filePath("missing"));
    // This analysis fails on a missing source folder: its "Error" box is the only recorded call,
    // since broken files open none.
    analyse();
    ASSERT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(dialogs->calls[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(line()->isVisible()) << "the entries of the last analysis are still the ones shown";
}

// The box of the toolkit that names the files: a reason too long for one
// line goes on indented under its file's name, so that its second line does
// not read like another file.
TEST(UnreadFilesBox, AWrappedReasonIsIndentedUnderItsFile)
{
    // Here the toolkit's own dialogs are used, because the test measures what the real message box
    // draws.
    prepare_test_app();
    QWidget parent;
    parent.show();
    QtDialogs dialogs(&parent);
    // The first reason is long enough to wrap inside the box, and the second is short enough to
    // take one line.
    const std::string text = unread_files_text({
        "ShipHulls_ExpansionPackTwoRebalanceWithExtraHulls.xml: XML error: not well-formed (invalid token) at line "
        "3, column 5, in the middle of the second ship hull's name",
        "ComponentDefinitions_dir.xml: cannot be read: it is a folder",
    });
    QImage drawn;
    // The warning call blocks in the modal box's own event loop, so this timer fires inside it: it
    // takes a picture of the box's text label and closes the box, which lets the warning return.
    // If no box or label is found, `drawn` stays null and the assertion after the call fails.
    QTimer::singleShot(0, &parent, [&drawn] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            drawn = label->grab().toImage();
        box->close();
    });
    dialogs.warning(QStringLiteral("Unread data files"), QString::fromStdString(text));
    ASSERT_FALSE(drawn.isNull());
    drawn.save(QStringLiteral(TOLVEX_BUILD_DIR "/unread_files_box.png"), "PNG");

    // The text lines as drawn, top to bottom: the left end of each one's ink.
    const QColor background = drawn.pixelColor(0, 0);
    // Each text line is a run of rows holding ink; a blank row ends the run. `starts` keeps the
    // leftmost ink x over each run's rows.
    std::vector<int> starts;
    bool in_line = false;
    for (int y = 0; y < drawn.height(); ++y) {
        int left = -1;
        for (int x = 0; x < drawn.width() && left < 0; ++x)
            left = drawn.pixelColor(x, y) != background ? x : -1;
        if (left < 0) {
            in_line = false;
        } else if (!in_line) {
            starts.push_back(left);
            in_line = true;
        } else {
            starts.back() = std::min(starts.back(), left);
        }
    }
    // At least three lines: the first reason on two or more, then the second file's line.
    ASSERT_GE(starts.size(), 3u) << "the first file's line wraps";
    const int first = starts.front();
    EXPECT_LE(std::abs(starts.back() - first), 2) << "the second file starts a line of its own";
    // Every line between the first and the last counts as a continuation. For example, with the
    // first line at x = 4, each continuation must begin at x = 16 or further right.
    for (std::size_t i = 1; i + 1 < starts.size(); ++i)
        EXPECT_GE(starts[i], first + 12) << "continuation " << i << " is indented";
}

} // namespace
} // namespace tolvex::test
