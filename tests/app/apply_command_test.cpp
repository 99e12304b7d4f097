// The command line's apply, end to end: the real program runs as a child
// process, without a display, on temporary folders.

#include "tests/app/apply_runner.h"

#include "core/data/file_writer.h"
#include "core/sys/source_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

namespace tolvex::test {
namespace {

const char* const HULLS =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<ShipHullList>\n"
    "  <ShipHull>\n"
    "    <Name>Corvette</Name>\n"
    "    <DisplaySize>36</DisplaySize>\n"
    "  </ShipHull>\n"
    "  <ShipHull>\n"
    "    <Name>Probe</Name>\n"
    "    <DisplaySize>1</DisplaySize>\n"
    "  </ShipHull>\n"
    "</ShipHullList>\n";

const char* const COMPS =
    "<ComponentDefinitionList>\n"
    "  <ComponentDefinition>\n"
    "    <ComponentId>12</ComponentId>\n"
    "    <Name>Laser</Name>\n"
    "    <BodyScaling><X>0.75</X><Y>1.0</Y></BodyScaling>\n"
    "  </ComponentDefinition>\n"
    "</ComponentDefinitionList>\n";

// A mismatched end tag in line 3; the parser places it at column 5, where its name starts.
const char* const BROKEN = "<ShipHullList>\n  <ShipHull><DisplaySize>5</DisplaySize>\n  </Ship>\n</ShipHullList>\n";

class ApplyCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath("src"));
        write_file(src("ShipHulls_A.xml"), HULLS);
        write_file(src("ComponentDefinitions_W.xml"), COMPS);
    }

    QString src(const QString& name = {}) const { return tmp.filePath(name.isEmpty() ? "src" : "src/" + name); }
    QString dst(const QString& name = {}) const { return tmp.filePath(name.isEmpty() ? "out" : "out/" + name); }

    // An empty target folder that a user without root rights may write too.
    void make_empty_dst() const
    {
        ASSERT_TRUE(QDir(dst()).removeRecursively());
        ASSERT_TRUE(QDir(tmp.path()).mkpath("out"));
        ASSERT_EQ(chmod(QFile::encodeName(dst()).constData(), 0777), 0);
    }

    QTemporaryDir tmp;
};

TEST_F(ApplyCommandTest, WritesEveryFileWithPreviewValuesAndSummarises)
{
    const ApplyRun run = run_apply({"--src", src(), "--dst", dst(), "--hull-factor", "1/4", "--comp-factor", "0,5"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");  // not a terminal: no progress
    EXPECT_EQ(run.out, QString("2 file(s) written, 1 hulls and 1 components changed, no conflicts → %1\n").arg(dst()));
    EXPECT_EQ(read_file(dst("ShipHulls_A.xml")),
              with_platform_line_ends(
                  "<?xml version='1.0' encoding='utf-8'?>\n<ShipHullList>\n  <ShipHull>\n    <Name>Corvette</Name>\n"
                  "    <DisplaySize>9</DisplaySize>\n  </ShipHull>\n  <ShipHull>\n    <Name>Probe</Name>\n"
                  "    <DisplaySize>1</DisplaySize>\n  </ShipHull>\n</ShipHullList>"));
    EXPECT_TRUE(read_file(dst("ComponentDefinitions_W.xml")).contains("<X>0.38</X><Y>0.5</Y>"));
}

TEST_F(ApplyCommandTest, DryRunPrintsTheReportsAndWritesNothing)
{
    const ApplyRun run = run_apply({"--src", src(), "--dst", dst(), "--dry-run"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dst()));
    EXPECT_TRUE(run.out.startsWith("  Ship                                        Before     After\n\nShipHulls_A.xml\n"
                                   "    Corvette                                        36  →        6\n"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("    Laser                                         0.75    0.12      1.0    0.17\n"));
    EXPECT_TRUE(run.out.endsWith(
        QString("\n  1 entries\n\nDry run: 2 file(s) would be written, 1 hulls and 1 components changed, "
                "no conflicts → %1\n")
            .arg(dst())))
        << run.out.toStdString();
}

TEST_F(ApplyCommandTest, NamesEveryFileThatGaveNoEntriesAndWritesTheOthers)
{
    write_file(src("ShipHulls_B.xml"), BROKEN);
    ASSERT_TRUE(QDir(src()).mkpath("ShipHulls_C.xml"));
    const ApplyRun run = run_apply({"--src", src(), "--dst", dst()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "ShipHulls_B.xml: XML error: mismatched tag at line 3, column 5\n"
                       "ShipHulls_C.xml: cannot be read: it is a folder\n");
    EXPECT_TRUE(run.out.startsWith("2 file(s) written"));
    EXPECT_FALSE(QFileInfo::exists(dst("ShipHulls_B.xml")));
}

// Folders named beyond ASCII, given as arguments, are read and written, and
// printed as UTF-8 text.
TEST_F(ApplyCommandTest, FolderNamesBeyondAsciiAreReadWrittenAndPrinted)
{
    const QString source = tmp.filePath(QStringLiteral("Mods Über"));
    const QString target = tmp.filePath(QStringLiteral("Ziel → Ω"));
    ASSERT_TRUE(QDir().rename(src(), source));
    const ApplyRun run = run_apply({"--src", source, "--dst", target});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("no conflicts → ") + target + "\n")) << run.out.toStdString();
    EXPECT_TRUE(read_file(target + "/ShipHulls_A.xml").contains("<DisplaySize>6</DisplaySize>"));
}

// Target files that cannot be written: one failure line each, ship hull
// files first; status 1; the other files are still written; an old target
// keeps its content and no temporary file is left in the target folder.
TEST_F(ApplyCommandTest, FilesThatCannotBeWrittenKeepTheirOldContentAndTheOthersAreWritten)
{
    // A third file whose copy is larger than the file size limit below.
    write_file(src("ComponentDefinitions_Z.xml"),
               "<L><ComponentDefinition><Name>" + QByteArray(8000, 'z')
                   + "</Name><BodyScaling><X>1</X></BodyScaling></ComponentDefinition></L>");
    const QStringList names{"ComponentDefinitions_W.xml", "ComponentDefinitions_Z.xml", "ShipHulls_A.xml"};
    struct Case {
        const char* what;
        QStringList folders;  // targets taken by a folder
        QString old_file;     // a target that holds an old copy
        ChildSetup setup;
        QString err;
        // The summary's start: only the files written count their changes.
        QString summary;
    };
#ifndef _WIN32
    ChildSetup read_only;
    read_only.drop_root = true;
    ChildSetup full;
    full.max_file_size = 4096;
#endif
    const Case cases[] = {
        {"a folder in the way", {"ShipHulls_A.xml"}, {}, {},
         "ShipHulls_A.xml: A folder of that name is in the way.\n",
         "2 file(s) written, 1 failed, 0 hulls and 2 components changed, "},
#ifndef _WIN32  // another user and a file size limit: POSIX only
        {"a read-only file, written by a user without root rights", {}, "ShipHulls_A.xml", read_only,
         "ShipHulls_A.xml: Existing file " + dst("ShipHulls_A.xml") + " is not writable\n",
         "2 file(s) written, 1 failed, 0 hulls and 2 components changed, "},
        // The limit's signal is not ignored for the program: it must go on.
        {"a file size limit", {}, "ComponentDefinitions_Z.xml", full, "ComponentDefinitions_Z.xml: File too large\n",
         "2 file(s) written, 1 failed, 1 hulls and 1 components changed, "},
#endif
        {"a component file and a ship hull file", {"ComponentDefinitions_W.xml", "ShipHulls_A.xml"}, {}, {},
         "ShipHulls_A.xml: A folder of that name is in the way.\n"
         "ComponentDefinitions_W.xml: A folder of that name is in the way.\n",
         "1 file(s) written, 2 failed, 0 hulls and 1 components changed, "},
    };
    // A user without root rights reaches the folders and writes the target.
    ASSERT_EQ(chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    const QString no_other_user = other_user_blocker(tmp.path());
    QStringList skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setup.drop_root && !no_other_user.isEmpty()) {
            skipped << c.what;
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(make_empty_dst());
        for (const QString& name : c.folders)
            ASSERT_TRUE(QDir(dst()).mkdir(name));
        if (!c.old_file.isEmpty()) {
            write_file(dst(c.old_file), "old copy");
            if (c.setup.drop_root) {
                ASSERT_EQ(chmod(QFile::encodeName(dst(c.old_file)).constData(), 0444), 0);
            }
        }

        const ApplyRun run = run_apply({"--src", src(), "--dst", dst()}, c.setup);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.toStdString(), c.err.toStdString());
        EXPECT_TRUE(run.out.startsWith(c.summary)) << run.out.toStdString();
        EXPECT_EQ(folder_listing(dst()).join(' '), names.join(' '));
        for (const QString& name : names) {
            if (c.folders.contains(name))
                EXPECT_TRUE(QDir(dst(name)).isEmpty()) << name.toStdString();
            else if (name == c.old_file)
                EXPECT_EQ(read_file(dst(name)), "old copy");
            else
                EXPECT_TRUE(read_file(dst(name)).startsWith(
                    with_platform_line_ends("<?xml version='1.0' encoding='utf-8'?>\n<")))
                    << name.toStdString();
        }
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << "not run (" << skipped.join(", ").toStdString() << "): " << no_other_user.toStdString();
}

// A link in the target folder is replaced by the new file; the source file
// it points to stays as it was.
TEST_F(ApplyCommandTest, ALinkInTheTargetFolderIsReplacedNotWrittenThrough)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("out"));
    ASSERT_TRUE(QFile::link("../src/ShipHulls_A.xml", dst("ShipHulls_A.xml")));
    const ApplyRun run = run_apply({"--src", src(), "--dst", dst()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(read_file(src("ShipHulls_A.xml")), HULLS);
    EXPECT_FALSE(QFileInfo(dst("ShipHulls_A.xml")).isSymLink());
    EXPECT_TRUE(read_file(dst("ShipHulls_A.xml")).contains("<DisplaySize>6</DisplaySize>"));
}

// While another save holds the target folder, apply waits briefly, then
// ends with status 1 and the reason, and writes nothing (no settings file
// either).
TEST_F(ApplyCommandTest, AFolderThatAnotherSaveHoldsGivesStatusOneAndWritesNothing)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("out"));
    const QString settings = tmp.filePath("after.json");
    ApplyRun run;
    {
        FolderWriter other_save(QFile::encodeName(dst()).toStdString());
        ASSERT_EQ(other_save.lock(std::chrono::milliseconds(0)), FolderWriter::LockResult::Taken);
        run = run_apply({"--src", src(), "--dst", dst(), "--save-settings", settings});
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Another save is writing into this folder; nothing was written.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(folder_listing(dst()).isEmpty()) << folder_listing(dst()).join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(settings));
}

#ifndef _WIN32  // pipes, sockets and links: POSIX only
// A save needs no name in its folder: whatever stands under the name of the
// lock file that saves once used, or of the file that guarded its removal,
// is left alone. A pipe does not hang the save, and neither a folder, a
// socket, a link nor a file that the user cannot write keeps it out.
TEST_F(ApplyCommandTest, WhateverStandsUnderTheOldLockFileNameIsLeftAlone)
{
    const QByteArray lock = QFile::encodeName(dst(".tolvex-save.lock"));
    ChildSetup no_root;
    no_root.drop_root = true;
    struct Case {
        const char* what;
        std::function<void()> place;
        QStringList names;  // what stands in the folder besides the copies
        ChildSetup setup = {};
    };
    const Case cases[] = {
        {"a pipe", [&] { ASSERT_EQ(mkfifo(lock.constData(), 0600), 0); }, {".tolvex-save.lock"}},
        {"a pipe beside a lock file",
         [&] {
             write_file(dst(".tolvex-save.lock"), "");
             ASSERT_EQ(mkfifo(lock + ".rmlock", 0600), 0);
         },
         {".tolvex-save.lock", ".tolvex-save.lock.rmlock"}},
        {"a folder", [&] { ASSERT_EQ(mkdir(lock.constData(), 0700), 0); }, {".tolvex-save.lock"}},
        {"a socket",
         [&] {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(static_cast<std::size_t>(lock.size()), sizeof address.sun_path);
             std::memcpy(address.sun_path, lock.constData(), static_cast<std::size_t>(lock.size()));
             ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             close(fd);
         },
         {".tolvex-save.lock"}},
        {"a dangling link", [&] { ASSERT_EQ(symlink("missing", lock.constData()), 0); }, {".tolvex-save.lock"}},
        {"a link to a folder", [&] { ASSERT_EQ(symlink("..", lock.constData()), 0); }, {".tolvex-save.lock"}},
        {"a file the user cannot write",
         [&] {
             write_file(dst(".tolvex-save.lock"), "12345\n");
             ASSERT_EQ(chmod(lock.constData(), 0444), 0);
         },
         {".tolvex-save.lock"}, no_root},
    };
    ASSERT_EQ(chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    const QString no_other_user = other_user_blocker(tmp.path());
    QStringList skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setup.drop_root && !no_other_user.isEmpty()) {
            skipped << c.what;
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(make_empty_dst());
        c.place();
        const ApplyRun run = run_apply({"--src", src(), "--dst", dst()}, c.setup);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out.startsWith("2 file(s) written, ")) << run.out.toStdString();
        EXPECT_EQ(folder_listing(dst()), c.names + QStringList({"ComponentDefinitions_W.xml", "ShipHulls_A.xml"}));
        EXPECT_TRUE(read_file(dst("ShipHulls_A.xml")).contains("<DisplaySize>6</DisplaySize>"));
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << "not run (" << skipped.join(", ").toStdString() << "): " << no_other_user.toStdString();
}
#endif

// Each bad input: status 2, one line that says what is wrong, nothing written.
TEST_F(ApplyCommandTest, BadInputGivesStatusTwoAndWritesNothing)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("empty"));
    write_file(tmp.filePath("a_file"), "x");
    const QString empty = tmp.filePath("empty");
    const QString missing = tmp.filePath("missing");
    const QString blocked = tmp.filePath("a_file/out");
    // Reachable for everyone, the folder itself listable and writable by no
    // one but root; the cases that need it run as a user without root rights.
    ASSERT_TRUE(QDir(tmp.path()).mkpath("locked"));
    const QString locked = tmp.filePath("locked");
    const QString locked_dst = tmp.filePath("locked/out/below");
#ifndef _WIN32
    ASSERT_EQ(chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0), 0);
    ChildSetup no_root;
    no_root.drop_root = true;
#endif
    struct Case {
        QStringList args;
        QString first_line;
        ChildSetup setup = {};
    };
    const Case cases[] = {
        {{"--src", missing, "--dst", dst()}, "No such source folder: " + missing},
#ifndef _WIN32  // folders closed to a user without root rights: POSIX only
        {{"--src", locked, "--dst", dst()},
         locked + ": " + QString::fromStdString(std::generic_category().message(EACCES)), no_root},
        {{"--src", src(), "--dst", locked_dst},
         "Cannot create the folder " + locked_dst + ": no permission to write in " + locked + ".", no_root},
#endif
        {{"--dst", dst()}, "No source folder given: use --src DIR."},
        {{"--src", src()}, "No target folder given: use --dst DIR."},
        {{"--src", empty, "--dst", dst()}, "No ShipHulls*.xml or ComponentDefinitions*.xml files in " + empty},
        {{"--src", src(), "--dst", dst(), "--hull-factor", "1/0"}, "Factor for 'ShipHulls' is invalid: 1/0"},
        {{"--src", src(), "--dst", dst(), "--comp-factor", " abc "}, "Factor for 'Weapons' is invalid: abc"},
        {{"--src", src(), "--dst", dst(), "--comp-factor", "Custom value"},
         "Factor for 'Weapons' is invalid: Custom value"},
        {{"--src", src(), "--dst", blocked}, "Cannot create the folder " + with_platform_separators(blocked) + ": "
                                                 + with_platform_separators(tmp.filePath("a_file")) + " is a file."},
        {{"--src", src(), "--dst", dst(), "--conflicts", "maybe"},
         "Invalid value for --conflicts: maybe (use keep, recalculate or stop)."},
        {{"--src", src(), "--dst", dst(), "--colour"}, "Unknown option 'colour'."},
        {{"--src", src(), "--dst", dst(), "extra"}, "Unexpected argument: extra"},
        {{"--src"}, "Missing value after '--src'."},
    };
    const QString no_other_user = other_user_blocker(tmp.path());
    QStringList skipped;
    for (const Case& c : cases) {
        if (c.setup.drop_root && !no_other_user.isEmpty()) {
            skipped << c.args.join(' ');
            continue;
        }
        const ApplyRun run = run_apply(c.args, c.setup);
        EXPECT_EQ(run.status, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err.section('\n', 0, 0), c.first_line);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(QFileInfo::exists(dst()));
        EXPECT_FALSE(QFileInfo::exists(blocked));
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath("locked/out")));
    }
#ifndef _WIN32
    chmod(QFile::encodeName(locked).constData(), 0700);
#endif
    if (!skipped.isEmpty())
        GTEST_SKIP() << "not run (" << skipped.join(" | ").toStdString() << "): " << no_other_user.toStdString();
}

TEST_F(ApplyCommandTest, FilesWithoutEntriesAreBadInput)
{
    write_file(src("ShipHulls_A.xml"), BROKEN);
    write_file(src("ComponentDefinitions_W.xml"), "<ComponentDefinitionList/>");
    const ApplyRun run = run_apply({"--src", src(), "--dst", dst()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ShipHulls_A.xml: XML error: mismatched tag at line 3, column 5\n"
                       "No ship hull or component entries in the data files of "
                           + src() + "\n");
    EXPECT_FALSE(QFileInfo::exists(dst()));
}

TEST_F(ApplyCommandTest, HelpAndVersion)
{
    const ApplyRun help = run_apply({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("apply [options]"));
    for (const char* option : {"--src", "--dst", "--settings", "--hull-factor", "--comp-factor", "--conflicts",
                               "--in-place", "--dry-run", "--save-settings"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const ApplyRun version = run_apply({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("tolvex-mod-tool ")) << version.out.toStdString();
}

// ---- Settings files ---------------------------------------------------------

// Saved work for the source folder of the fixture: Corvette 36 → 20 and the
// Laser at 0.75 / 1.0 → 0.5 / null; folders and factors of its own.
QByteArray saved_settings(const QString& src, const QString& dst, const char* corvette_original = "36")
{
    return QStringLiteral("{\n  \"src_path\": \"%1\",\n  \"dst_path\": \"%2\",\n"
                          "  \"hull_frac\": \"1/2\",\n  \"hull_custom\": \"\",\n"
                          "  \"comp_frac\": \"Custom value\",\n  \"comp_custom\": \"0.2\",\n"
                          "  \"hull_overrides\": {\n    \"ShipHulls_A.xml::0\": {\"original\": %3, \"new_value\": 20}\n  },\n"
                          "  \"comp_overrides\": {\n    \"ComponentDefinitions_W.xml::12::0\": "
                          "{\"x_orig\": 0.75, \"y_orig\": 1, \"x_new\": 0.5, \"y_new\": null}\n  }\n}")
        .arg(src, dst, QString::fromLatin1(corvette_original))
        .toUtf8();
}

TEST_F(ApplyCommandTest, SettingsGiveFoldersFactorsAndSavedValues)
{
    write_file(tmp.filePath("saved.json"), saved_settings(src(), dst()));
    const ApplyRun run = run_apply({"--settings", tmp.filePath("saved.json")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QString("2 file(s) written, 1 hulls and 1 components changed, no conflicts → %1\n").arg(dst()));
    // Corvette keeps its saved 20; Probe 1 at 1/2 stays 1; the Laser's X is
    // the saved 0.5, its Y (saved null) comes from the custom factor 0.2.
    const QByteArray hulls = read_file(dst("ShipHulls_A.xml"));
    EXPECT_TRUE(hulls.contains("<DisplaySize>20</DisplaySize>")) << hulls.toStdString();
    EXPECT_TRUE(hulls.contains("<DisplaySize>1</DisplaySize>"));
    EXPECT_TRUE(read_file(dst("ComponentDefinitions_W.xml")).contains("<X>0.5</X><Y>0.2</Y>"));

    // Options take the place of the settings' folders and factors.
    const ApplyRun other = run_apply({"--settings", tmp.filePath("saved.json"), "--dst", tmp.filePath("other"),
                                      "--comp-factor", "1/4"});
    EXPECT_EQ(other.status, 0) << other.err.toStdString();
    EXPECT_TRUE(read_file(tmp.filePath("other/ComponentDefinitions_W.xml")).contains("<X>0.5</X><Y>0.25</Y>"));
}

// A game update changed the Corvette's original from 36 to 40.
TEST_F(ApplyCommandTest, ConflictsStopOrAreKeptOrRecalculatedAsAsked)
{
    write_file(tmp.filePath("saved.json"), saved_settings(src(), dst(), "40"));
    struct Case {
        const char* choice;  // nullptr: the default
        int status;
        const char* corvette;  // written DisplaySize; nullptr: nothing written
        const char* summary_end;
    };
    const Case cases[] = {
        {nullptr, 3, nullptr, nullptr},
        {"stop", 3, nullptr, nullptr},
        {"keep", 0, "<DisplaySize>20</DisplaySize>", "1 conflict(s) kept"},
        {"recalculate", 0, "<DisplaySize>18</DisplaySize>", "1 conflict(s) recalculated"},
    };
    for (const Case& c : cases) {
        QDir(dst()).removeRecursively();
        QStringList args{"--settings", tmp.filePath("saved.json")};
        if (c.choice)
            args << "--conflicts" << c.choice;
        const ApplyRun run = run_apply(args);
        SCOPED_TRACE(c.choice ? c.choice : "default");
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        if (!c.corvette) {
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "1 conflict(s) – the original value has changed since the settings were saved. "
                               "Nothing written; choose --conflicts keep or --conflicts recalculate.\n"
                               "ShipHulls_A.xml / Corvette: Original: 40 → current: 36  |  Saved: 20\n");
            EXPECT_FALSE(QFileInfo::exists(dst()));
            continue;
        }
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out.endsWith(QString("%1 → %2\n").arg(c.summary_end, dst()))) << run.out.toStdString();
        EXPECT_TRUE(read_file(dst("ShipHulls_A.xml")).contains(c.corvette));
    }
}

TEST_F(ApplyCommandTest, SavedSettingsReproduceTheSameFilesWithoutConflicts)
{
    const QString settings = tmp.filePath("next.json");
    const ApplyRun first = run_apply({"--src", src(), "--dst", dst(), "--hull-factor", "1/4", "--comp-factor", "0,3",
                                      "--save-settings", settings});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    const QByteArray saved = read_file(settings);
    EXPECT_TRUE(saved.contains(with_platform_line_ends(
        "\"hull_frac\": \"1/4\",\n  \"hull_custom\": \"\",\n  \"comp_frac\": \"Custom value\",\n"
        "  \"comp_custom\": \"0,3\",")))
        << saved.toStdString();

    const ApplyRun second = run_apply({"--settings", settings, "--dst", tmp.filePath("again")});
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.contains("no conflicts")) << second.out.toStdString();
    for (const char* name : {"ShipHulls_A.xml", "ComponentDefinitions_W.xml"})
        EXPECT_EQ(read_file(tmp.filePath("again/") + name), read_file(dst(name))) << name;
}

TEST_F(ApplyCommandTest, DryRunWritesNoSettingsFile)
{
    const ApplyRun run = run_apply({"--src", src(), "--dst", dst(), "--dry-run", "--save-settings",
                                    tmp.filePath("next.json")});
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("next.json")));
    EXPECT_FALSE(QFileInfo::exists(dst()));
}

TEST_F(ApplyCommandTest, UnusableSettingsFileGivesStatusTwoAndWritesNothing)
{
    const QString path = tmp.filePath("bad.json");
    struct Case {
        QByteArray content;  // empty: no file
        QString message;
    };
    const Case cases[] = {
        {"", "Settings file " + path + ": No such file or directory"},
        {"not json", "Settings file " + path + ": Not a JSON document: "},
        {"[1, 2]", "Settings file " + path + ": The document is not a JSON object."},
        {"{\"src_path\": 5}", "Settings file " + path + ": \"src_path\" is not a text."},
        {"{\"hull_overrides\": {\"ShipHulls_A.xml::0\": {\"original\": 36}}}",
         "Settings file " + path + ": "},
    };
    for (const Case& c : cases) {
        QFile::remove(path);
        if (!c.content.isEmpty())
            write_file(path, c.content);
        const ApplyRun run =
            run_apply({"--settings", path, "--src", src(), "--dst", dst(), "--save-settings", tmp.filePath("n.json")});
        EXPECT_EQ(run.status, 2) << c.content.toStdString();
        EXPECT_TRUE(run.err.startsWith(c.message)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dst()));
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath("n.json")));
    }
#ifndef _WIN32
    // A pipe is never opened: the run would wait for a writer.
    QFile::remove(path);
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const ApplyRun run = run_apply({"--settings", path, "--src", src(), "--dst", dst()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "Settings file " + path + ": It is not a regular file.\n");
    EXPECT_FALSE(QFileInfo::exists(dst()));
#endif
}

#ifndef _WIN32  // Windows names are always text
// Names are bytes: a source folder and a data file whose names are not UTF-8
// text are read under their own names (the folder comes from a settings
// file, since the test cannot pass such bytes as an argument).
TEST_F(ApplyCommandTest, NamesThatAreNoUtf8TextAreRead)
{
    const QByteArray folder = QFile::encodeName(tmp.path()) + "/sr\xE9" "c";
    ASSERT_EQ(mkdir(folder.constData(), 0700), 0);
    for (const char* name : {"/ShipHulls_ok.xml", "/ShipHulls_lat\xE9.xml"}) {
        std::FILE* f = std::fopen((folder + name).constData(), "wb");
        ASSERT_NE(f, nullptr) << name;
        std::fputs(HULLS, f);
        std::fclose(f);
    }
    write_file(tmp.filePath("s.json"), "{\"src_path\": \"" + folder + "\"}");
    const ApplyRun run = run_apply({"--settings", tmp.filePath("s.json"), "--dry-run"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.endsWith("Dry run: 2 file(s) would be written, 2 hulls and 0 components changed, no conflicts\n"))
        << run.out.toStdString();
}

// The copies are written under the same bytes.
TEST_F(ApplyCommandTest, NamesThatAreNoUtf8TextAreWrittenUnderTheirOwnNames)
{
    const QByteArray folder = QFile::encodeName(tmp.path()) + "/sr\xE9" "c";
    const QByteArray target = QFile::encodeName(dst());
    ASSERT_EQ(mkdir(folder.constData(), 0700), 0);
    std::FILE* f = std::fopen((folder + "/ShipHulls_lat\xE9.xml").constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(HULLS, f);
    std::fclose(f);
    write_file(tmp.filePath("s.json"), "{\"src_path\": \"" + folder + "\"}");
    const ApplyRun run = run_apply({"--settings", tmp.filePath("s.json"), "--dst", dst()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    struct stat st {};
    EXPECT_EQ(stat((target + "/ShipHulls_lat\xE9.xml").constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}
#endif

// Apply never replaces the source files unasked: a target that is the
// source folder, in any spelling, is refused with status 2 (a dry run too)
// unless --in-place is given.
TEST_F(ApplyCommandTest, TheSourceFolderIsTheTargetOnlyWithInPlace)
{
    QStringList targets{src(), src() + "/.", tmp.filePath("src/../src/")};
#ifndef _WIN32
    ASSERT_TRUE(QFile::link(src(), tmp.filePath("link")));
    targets << tmp.filePath("link");
#endif
    for (const QString& target : targets) {
        for (const QStringList& extra : {QStringList{}, QStringList{"--dry-run"}}) {
            SCOPED_TRACE((target + " " + extra.join(' ')).toStdString());
            const ApplyRun run = run_apply(QStringList{"--src", src(), "--dst", target} + extra);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, "The target folder is the source folder: its files would be replaced by the copies. "
                               "Use --in-place to replace them.\n");
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(read_file(src("ShipHulls_A.xml")), HULLS);
        }
        const ApplyRun run = run_apply({"--src", src(), "--dst", target, "--in-place"});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(read_file(src("ShipHulls_A.xml")).contains("<DisplaySize>6</DisplaySize>"));
        write_file(src("ShipHulls_A.xml"), HULLS);
        write_file(src("ComponentDefinitions_W.xml"), COMPS);
    }
}

// A component counts as changed when its X or its Y is written with another
// value, also when it has only one of them.
TEST_F(ApplyCommandTest, AComponentCountsAsChangedByEitherOfItsValues)
{
    struct Case {
        const char* body_scaling;
        int changed;
    };
    const Case cases[] = {
        {"<X>6</X>", 1},
        {"<Y>6</Y>", 1},
        {"<X>0</X>", 0},  // 0 scaled is 0
        {"<X>0</X><Y>6</Y>", 1},
        {"<X>6</X><Y>0</Y>", 1},
        {"<X>0</X><Y>0</Y>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body_scaling);
        write_file(src("ComponentDefinitions_W.xml"),
                   QByteArray("<L><ComponentDefinition><BodyScaling>") + c.body_scaling
                       + "</BodyScaling></ComponentDefinition></L>");
        const QString counts = QString("1 hulls and %1 components changed, ").arg(c.changed);
        for (const QStringList& extra : {QStringList{}, QStringList{"--dry-run"}}) {
            const ApplyRun run = run_apply(QStringList{"--src", src(), "--dst", dst()} + extra);
            EXPECT_EQ(run.status, 0) << run.err.toStdString();
            EXPECT_TRUE(run.out.contains(counts)) << run.out.toStdString();
        }
    }
}

#ifndef _WIN32  // names that are no UTF-8 text, control characters in names: POSIX only
// A target folder and a settings file whose names are not UTF-8 text are
// written under their own names, whether the folder exists or not; the
// summary shows the bytes that are no text as \x and their hex digits.
TEST_F(ApplyCommandTest, TargetAndSettingsPathsThatAreNoUtf8TextAreWrittenAsTheyAre)
{
    const QByteArray base = QFile::encodeName(tmp.path());
    const QByteArray target = base + "/out\xe9" "c";
    const QByteArray settings = base + "/s\xe9.json";
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "an existing folder" : "a new folder");
        if (exists) {
            ASSERT_EQ(mkdir(target.constData(), 0700), 0);
        }
        const ApplyRun run = run_apply_bytes(
            {"--src", QFile::encodeName(src()), "--dst", target, "--save-settings", settings});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out.endsWith("no conflicts \u2192 " + tmp.path() + "/out\\xe9c\n")) << run.out.toStdString();
        std::string why;
        const auto names = [&why](const QByteArray& folder) {
            std::vector<std::string> found;
            if (!list_folder_entries(folder.toStdString(), why,
                                     [&found](std::string_view name) { found.emplace_back(name); }))
                found.clear();
            std::sort(found.begin(), found.end());
            return found;
        };
        EXPECT_EQ(names(base), (std::vector<std::string>{"out\xe9" "c", "src", "s\xe9.json"}));
        EXPECT_EQ(names(target), (std::vector<std::string>{"ComponentDefinitions_W.xml", "ShipHulls_A.xml"}));
        struct stat st {};
        EXPECT_EQ(stat(settings.constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        std::filesystem::remove_all(target.toStdString());
        std::filesystem::remove(settings.toStdString());
    }
}

// Names with control characters reach the terminal as text, on stderr and
// stdout alike: an escape sequence cannot retitle it, a line break cannot
// forge a line of its own.
TEST_F(ApplyCommandTest, ControlCharactersInNamesArePrintedAsText)
{
    write_file(src("ShipHulls_\x1b]0;owned\x07.xml"), BROKEN);
    write_file(src("ShipHulls_b\nFAKE: done.xml"), BROKEN);
    write_file(src("ShipHulls_c\xc2\x9b" "31m.xml"), HULLS);
    const QString target = dst("\x1b[2J");
    ASSERT_TRUE(QDir().mkpath(target + "/ShipHulls_c\xc2\x9b" "31m.xml"));
    const ApplyRun run = run_apply({"--src", src(), "--dst", target});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ShipHulls_\\x1b]0;owned\\x07.xml: XML error: mismatched tag at line 3, column 5\n"
                       "ShipHulls_b\\x0aFAKE: done.xml: XML error: mismatched tag at line 3, column 5\n"
                       "ShipHulls_c\\xc2\\x9b31m.xml: A folder of that name is in the way.\n")
        << run.err.toStdString();
    EXPECT_EQ(run.out, "2 file(s) written, 1 failed, 1 hulls and 1 components changed, no conflicts \u2192 "
                           + dst("\\x1b[2J") + "\n")
        << run.out.toStdString();
}
#endif

} // namespace
} // namespace tolvex::test
