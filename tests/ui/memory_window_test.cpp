// The window when memory runs out: Analyze and Save under a bound on the
// address space, each in a fresh process of this test program, since the
// memory that earlier tests freed would stand in for the bound. POSIX only.

#include "tests/support/child_process.h"

#ifndef _WIN32  // a bound on the address space: POSIX only

#include "core/data/analysis.h"
#include "core/data/file_writer.h"
#include "core/settings/settings_document.h"
#include "ui/main_window.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_app.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tolvex::test {
namespace {

const char* const TEST_NAME = "MemoryWindow.MemoryThatRunsOutInAnalyzeOrSaveShowsABoxAndKeepsTheWork";

// What the user has in the window: the entries and their new values, the
// files left unread, and whether the title says that there is unsaved work.
std::string work_of(const TolvexModTool& w)
{
    const HullList& hulls = w.session().hull_data();
    std::string work = std::to_string(hulls.size()) + " hulls, " + std::to_string(w.session().comp_data().size())
                       + " components, new values";
    for (const HullEntry* entry : {&hulls.front(), &hulls.back()})
        work += entry->new_value ? " " + std::to_string(*entry->new_value) : " none";
    for (const std::string& unread : w.session().unread_files())
        work += ", " + unread;
    return work + (w.isWindowModified() ? ", unsaved" : ", saved");
}

// In the fresh process: "{analyze|save|config}|{MiB}|{source folder}|{target
// folder}". The window analyses the source folder and previews; then its
// address space is bounded to what it holds and that many MiB more, and
// the command runs. Gives the boxes shown, then the work before and after.
std::string window_under_bound(const std::string& role)
{
    const std::size_t a = role.find('|'), b = role.find('|', a + 1), c = role.find('|', b + 1);
    const std::string command = role.substr(0, a);
    const std::uint64_t more = std::stoull(role.substr(a + 1, b - a - 1)) << 20;
    const QString src = QString::fromStdString(role.substr(b + 1, c - b - 1));
    const QString dst = QString::fromStdString(role.substr(c + 1));

    prepare_test_app();
    QTemporaryDir cfg;
    auto fake = std::make_unique<FakeDialogs>();
    FakeDialogs& dialogs = *fake;
    TolvexModTool w(std::move(fake), cfg.filePath(QStringLiteral("settings.json")));
    w.show();
    w.set_setting(SettingField::SrcPath, src);
    w._analyse();
    w._preview();
    QApplication::processEvents();
    dialogs.calls.clear();
    dialogs.calls.reserve(4);
    std::string out = work_of(w) + "\n";
    out.reserve(out.size() + 4096);

    if (!limit_address_space(more))
        return "no bound";
    if (command == "save")
        w._do_save(dst);
    else if (command == "config")
        w._save_config();
    else
        w._analyse();
    QApplication::processEvents();
    for (const DialogCall& call : dialogs.calls)
        out += (call.kind + "|" + call.title + "|" + call.text).toStdString() + "\n";
    return out + work_of(w);
}

// The window has analysed a folder with a large file and previewed it;
// then memory runs out in Save, Ctrl+S or Analyze. It never ends the
// program: a save that stops says so in an error box and keeps the entries
// and their new values, unsaved as they were.
TEST(MemoryWindow, MemoryThatRunsOutInAnalyzeOrSaveShowsABoxAndKeepsTheWork)
{
    if (!ADDRESS_SPACE_CAN_BE_BOUND)
        GTEST_SKIP() << "the sanitizers reserve more address space than any bound";
    if (const char* role = child_role())
        end_child(window_under_bound(role));

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    for (const char* folder : {"src", "new", "out"})
        ASSERT_TRUE(QDir(tmp.path()).mkpath(folder));
    write_file(tmp.filePath("src/ShipHulls_A.xml"),
               "<L><ShipHull><Name>Corvette</Name><DisplaySize>36</DisplaySize></ShipHull></L>");
    // 2 MB of text, 31,250 entries: its copy alone takes more than 1 MiB.
    write_file(tmp.filePath("src/ShipHulls_B.xml"),
               "<L>" + QByteArray("<ShipHull><Name>N</Name><DisplaySize>60</DisplaySize></ShipHull>").repeated(31'250)
                   + "</L>");
    const QStringList names{"ShipHulls_A.xml", "ShipHulls_B.xml"};
    const std::string work = "31251 hulls, 0 components, new values 6 10, unsaved";
    const auto run = [&](const char* command, int mib, const char* dst) {
        return run_test_alone(TEST_NAME, std::string(command) + "|" + std::to_string(mib) + "|"
                                             + tmp.filePath("src").toStdString() + "|"
                                             + tmp.filePath(dst).toStdString());
    };

    // With room: the save writes both files, Analyze starts afresh.
    const std::optional<std::string> saved = run("save", 1024, "new");
    ASSERT_TRUE(saved.has_value()) << "the save ended the program";
    EXPECT_EQ(*saved, work + "\ninformation|Done|2 file(s) saved to:\n" + tmp.filePath("new").toStdString() + "\n"
                  + work);
    const std::optional<std::string> analysed = run("analyze", 1024, "out");
    ASSERT_TRUE(analysed.has_value()) << "the analysis ended the program";
    EXPECT_EQ(*analysed, work + "\n31251 hulls, 0 components, new values none none, unsaved");

    // The save runs out (here below about 4.5 MiB): an error box, the files
    // as they were, the work kept.
    for (const QString& name : names)
        write_file(tmp.filePath("out/" + name), "old");
    const std::optional<std::string> stopped = run("save", 1, "out");
    ASSERT_TRUE(stopped.has_value()) << "the save ended the program";
    EXPECT_EQ(*stopped, work + "\nerror|Error|The save into this folder stopped:\n" + tmp.filePath("out").toStdString()
                            + "\n" + SAVE_STOPPED + "\n" + work);
    EXPECT_EQ(folder_listing(tmp.filePath("out")).join(' ').toStdString(), names.join(' ').toStdString());
    for (const QString& name : names)
        EXPECT_EQ(read_text(tmp.filePath("out/" + name)), "old") << name.toStdString();

    // Ctrl+S runs out: an error box, and the work stays unsaved.
    const std::optional<std::string> config = run("config", 1, "out");
    ASSERT_TRUE(config.has_value()) << "saving the settings ended the program";
    EXPECT_EQ(*config, work + "\nerror|Error|Config could not be saved:\n" + SETTINGS_OUT_OF_MEMORY + "\n" + work);

    // Analyze runs out: the large file is left unread (and the analysis
    // starts afresh as always), or an error box says that the last analysis
    // stays, and it does; closer to its needs (here from about 20 MiB), the
    // large file is read again.
    for (const int mib : {0, 8, 20}) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        const std::optional<std::string> out = run("analyze", mib, "out");
        ASSERT_TRUE(out.has_value()) << "the analysis ended the program";
        const std::string kept = work + "\nerror|Error|" + ANALYSIS_OUT_OF_MEMORY + "\n" + work;
        const std::string unread =
            work + "\n1 hulls, 0 components, new values none none, ShipHulls_B.xml: not enough memory, unsaved";
        EXPECT_TRUE(*out == kept || *out == unread || *out == analysed) << *out;
    }
}

} // namespace
} // namespace tolvex::test

#endif // _WIN32
