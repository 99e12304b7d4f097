// The command line's apply writes exactly what the window's Analyze, Preview
// and Save write for the same folder and factors.

#include "tests/app/apply_runner.h"
#include "tests/support/fake_dialogs.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvex::test {
namespace {

// Copies each plain file of from_dir into to_dir; subfolders are skipped. QFile::copy does not
// overwrite, so a name found in two source folders fails here. The ASSERT ends only this helper,
// and the test goes on.
void copy_into(const QString& from_dir, const QString& to_dir)
{
    for (const QString& name : QDir(from_dir).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from_dir + "/" + name, to_dir + "/" + name)) << name.toStdString();
}

// Clicks the first button whose text is exactly `text`. If no button matches, the failure is
// recorded and the test continues.
void press(TolvexModTool& w, const char* text)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(text))
            return b->click();
    ADD_FAILURE() << "no button " << text;
}

TEST(ApplyMatchesWindow, WrittenFilesEqualTheWindowsSaveByteForByte)
{
    // Keeps the application running when a window or dialog closes during the test.
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString src = tmp.filePath("src");
    ASSERT_TRUE(QDir().mkpath(src));
    // The three sources are merged into one folder, so both runs read exactly the same input
    // files.
    copy_into(QStringLiteral(TOLVEX_EXAMPLES), src);
    copy_into(QStringLiteral(TOLVEX_FIXTURES "/worked_example"), src);
    copy_into(QStringLiteral(TOLVEX_FIXTURES "/writer"), src);

    auto fake = std::make_unique<FakeDialogs>();
    FakeDialogs* dialogs = fake.get();
    // This is the answer to the folder question that Save as… asks, so the window writes into
    // tmp/window.
    dialogs->folder_answers << tmp.filePath("window");
    TolvexModTool window(std::move(fake), tmp.filePath("settings.json"));
    window.set_setting(SettingField::SrcPath, src);
    window.set_setting(SettingField::HullCustom, QStringLiteral("0.3"));
    window.set_setting(SettingField::CompFrac, QStringLiteral("1/7"));
    press(window, "Analyze");
    press(window, "Preview");
    press(window, "Save as…");
    // Two dialog calls, and the last one is the Done report; any error box would change this
    // count.
    ASSERT_EQ(dialogs->calls.size(), 2);
    ASSERT_EQ(dialogs->calls.back().title, QStringLiteral("Done"));

    // These are the same factors the window was given: 0.3 as the custom hull value and 1/7 as the
    // component fraction.
    const ApplyRun run = run_apply({"--src", src, "--dst", tmp.filePath("apply"), "--hull-factor", "0.3",
                                    "--comp-factor", "1/7"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();

    const QStringList written = QDir(tmp.filePath("window")).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 6);
    // entryList sorts by name by default, so this compares both the set of names and their order.
    EXPECT_EQ(QDir(tmp.filePath("apply")).entryList(QDir::Files), written);
    for (const QString& name : written)
        EXPECT_EQ(read_file(tmp.filePath("apply/" + name)), read_file(tmp.filePath("window/" + name)))
            << name.toStdString();
}

} // namespace
} // namespace tolvex::test
