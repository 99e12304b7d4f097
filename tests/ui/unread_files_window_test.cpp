// The note under the status line that names the data files of an analysis
// that could not be read or are not well-formed.

#include "ui/main_window.h"
#include "ui/theme.h"
#include "tests/ui/fake_dialogs.h"
#include "tests/ui/test_app.h"
#include "tests/ui/window_test_support.h"
#include "tests/test_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvex::test {
namespace {

const char* const ONE_HULL = "<ShipHullList><ShipHull><Name>Probe</Name><DisplaySize>3</DisplaySize></ShipHull>"
                             "</ShipHullList>";

class UnreadFilesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepare_test_app();
        ASSERT_TRUE(src.isValid());
        write_file(src.filePath("ShipHulls_A.xml"), ONE_HULL);
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TolvexModTool>(std::move(fake), private_settings_path());
        window->set_src_path(src.path());
        window->show();
    }

    QPushButton* line() { return window->unread_line; }

    void analyse()
    {
        window->_analyse();
        QApplication::processEvents();
    }

    QTemporaryDir src;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TolvexModTool> window;
};

TEST_F(UnreadFilesWindowTest, BrokenFilesAreNamedUnderTheStatusLineUntilTheNextAnalysis)
{
    analyse();
    EXPECT_FALSE(line()->isVisible()) << "every file was read";

    write_file(src.filePath("ShipHulls_B.xml"), "<ShipHullList><ShipHull>");
    ASSERT_TRUE(QDir(src.path()).mkpath("ComponentDefinitions_dir.xml"));
    analyse();

    // The status line counts every file as before; the note comes on its own line.
    EXPECT_EQ(window->status_text(),
              QStringLiteral("Analysis: 2 ShipHull files (1 entries)  ·  1 ComponentDef files (0 entries)"));
    EXPECT_EQ(window->status_color(), QLatin1String(theme::ACCENT2));
    ASSERT_TRUE(line()->isVisible());
    EXPECT_EQ(line()->text(), QStringLiteral("⚠ 2 data files could not be read – show"));
    EXPECT_EQ(line()->palette().color(QPalette::ButtonText), theme::color(theme::WARN));
    EXPECT_GT(line()->mapTo(window.get(), QPoint()).y(), window->status_lbl->mapTo(window.get(), QPoint()).y());
    EXPECT_TRUE(dialogs->calls.isEmpty()) << "the analysis is not interrupted";
    EXPECT_TRUE(window->grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/unread_line.png"), "PNG"));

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
    dialogs->calls.clear();
    line()->click();
    ASSERT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(dialogs->calls[0].text, QStringLiteral("ShipHulls_B.xml: XML error: no element found at line 1, column 25"));

    // Mended: the note is gone with the next analysis.
    write_file(src.filePath("ShipHulls_B.xml"), ONE_HULL);
    analyse();
    EXPECT_FALSE(line()->isVisible());
    EXPECT_EQ(window->status_text(),
              QStringLiteral("Analysis: 2 ShipHull files (2 entries)  ·  0 ComponentDef files (0 entries)"));
}

TEST_F(UnreadFilesWindowTest, AFailedAnalysisKeepsTheNoteOfTheLastOne)
{
    write_file(src.filePath("ShipHulls_B.xml"), "not xml");
    analyse();
    ASSERT_TRUE(line()->isVisible());

    window->set_src_path(src.filePath("missing"));
    analyse();
    ASSERT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(dialogs->calls[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(line()->isVisible()) << "the entries of the last analysis are still the ones shown";
}

} // namespace
} // namespace tolvex::test
