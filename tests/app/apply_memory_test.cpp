// The command line's apply when memory runs out: the real program runs with
// a bound on its address space, as under `ulimit -v`. Each bound is counted
// from what the program itself takes (its libraries, its threads), measured
// while it waits for the save lock that the test holds. POSIX only.

#include "tests/app/apply_runner.h"

#ifndef _WIN32  // a bound on the address space: POSIX only

#include "core/data/file_writer.h"
#include "core/settings/settings_document.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <string>

namespace tolvex::test {
namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
// What apply says when memory runs out beyond a data file or the save.
const std::string RUN_STOPPED = "Not enough memory; the run stopped.";

const char* const HULLS = "<ShipHullList><ShipHull><Name>Corvette</Name><DisplaySize>36</DisplaySize></ShipHull>"
                          "</ShipHullList>";
const char* const COMPS = "<ComponentDefinitionList><ComponentDefinition><ComponentId>12</ComponentId>"
                          "<BodyScaling><X>0.75</X><Y>1.0</Y></BodyScaling></ComponentDefinition>"
                          "</ComponentDefinitionList>";
const QStringList NAMES{"ComponentDefinitions_A.xml", "ShipHulls_A.xml", "ShipHulls_B.xml"};

class ApplyMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ADDRESS_SPACE_CAN_BE_BOUND)
            GTEST_SKIP() << "the sanitizers reserve more address space than any bound";
        ASSERT_TRUE(tmp.isValid());
        for (const char* folder : {"src", "small", "new", "out"})
            ASSERT_TRUE(QDir(tmp.path()).mkpath(folder));
        for (const char* folder : {"src", "small"}) {
            write_file(path(folder, "ShipHulls_A.xml"), HULLS);
            write_file(path(folder, "ComponentDefinitions_A.xml"), COMPS);
        }
        // 12 MB of text, 187,500 entries: its reading takes more than 100 MiB.
        write_file(path("src", "ShipHulls_B.xml"),
                   "<L>" + QByteArray("<ShipHull><Name>N</Name><DisplaySize>7</DisplaySize></ShipHull>").repeated(187'500)
                       + "</L>");
        const ApplyRun whole = run_apply({"--src", path("src"), "--dst", path("new")});
        ASSERT_EQ(whole.status, 0) << whole.err.toStdString();
        for (const QString& name : NAMES)
            new_bytes[name] = read_file(path("new", name));
    }

    QString path(const char* folder, const QString& name = {}) const
    {
        return tmp.filePath(name.isEmpty() ? QString(folder) : QString(folder) + "/" + name);
    }

    // The target folder holds an old copy of every file.
    void write_old_copies() const
    {
        for (const QString& name : NAMES)
            write_file(path("out", name), "old " + name.toUtf8());
    }

    // Each target file holds its old or its new bytes, whole, and nothing
    // else is left in the folder (no temporary file); the names of the new
    // ones.
    QStringList expect_each_file_old_or_new() const
    {
        EXPECT_EQ(folder_listing(path("out")).join(' ').toStdString(), NAMES.join(' ').toStdString());
        QStringList written;
        for (const QString& name : NAMES) {
            const QByteArray bytes = read_file(path("out", name));
            if (bytes == new_bytes.at(name))
                written << name;
            else
                EXPECT_TRUE(bytes == "old " + name.toUtf8())
                    << name.toStdString() << " holds neither its old nor its new content: "
                    << bytes.left(60).toStdString();
        }
        return written;
    }

    // Whatever the bound: the program ends by itself, with status 0 and its
    // summary, or with status 1 and, last on stderr, why: the run or its
    // save stopped (then no summary), or the settings file was not written
    // (after the summary of the files written).
    static void expect_clean_end(const ApplyRun& run)
    {
        ASSERT_TRUE(run.status == 0 || run.status == 1)
            << "status " << run.status << ", stderr: " << run.err.toStdString();
        const std::string err = run.err.toStdString();
        const auto ends_with = [&err](std::string line) {
            line += '\n';
            return err.size() >= line.size() && err.compare(err.size() - line.size(), line.size(), line) == 0;
        };
        if (run.status == 0 || ends_with(std::string(": ") + SETTINGS_OUT_OF_MEMORY)) {
            EXPECT_TRUE(run.out.contains(" file(s) written")) << run.out.toStdString();
            return;
        }
        EXPECT_EQ(run.out, "") << "a run that failed reports no success";
        EXPECT_TRUE(ends_with(SAVE_STOPPED) || ends_with(SAVE_STOPPED_WHILE_COMMITTING)
                    || ends_with(RUN_STOPPED))
            << err;
    }

    QTemporaryDir tmp;
    std::map<QString, QByteArray> new_bytes;  // what a run without a bound writes
};

// Reading the large file runs out of memory: that file is named as unread,
// the others are written, and since every file that gave entries was
// written, the status is 0 (as for a damaged file). A bound just above the
// program's needs for the small files always leaves the large file unread;
// in between (here up to about 116 MiB more) the large file may run out at
// any stage of its reading or the save may stop; with room, everything is
// written.
TEST_F(ApplyMemoryTest, MemoryThatRunsOutWhileReadingLeavesTheLargeFileUnreadAndWritesTheOthers)
{
    // What the program takes for the two small files up to its save.
    SaveWait measure;
    const ApplyRun small = run_apply_held_at_save({"--src", path("small"), "--dst", path("out")}, path("out"), measure);
    ASSERT_EQ(small.status, 0) << small.err.toStdString();
    ASSERT_GT(measure.peak, 0u);

    struct Case {
        std::uint64_t more_mib;
        enum { LargeUnread, Either, AllWritten } expect;
    };
    for (const Case c : {Case{4, Case::LargeUnread}, Case{24, Case::LargeUnread}, Case{100, Case::Either},
                         Case{116, Case::Either}, Case{1024, Case::AllWritten}}) {
        SCOPED_TRACE(std::to_string(c.more_mib) + " MiB more than the small files take");
        write_old_copies();
        ChildSetup bound;
        bound.address_space = measure.peak + c.more_mib * MiB;
        const ApplyRun run = run_apply({"--src", path("src"), "--dst", path("out")}, bound);
        ASSERT_NO_FATAL_FAILURE(expect_clean_end(run));
        const QStringList written = expect_each_file_old_or_new();
        if (c.expect == Case::LargeUnread) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err.toStdString(), "ShipHulls_B.xml: not enough memory\n");
            EXPECT_TRUE(run.out.startsWith("2 file(s) written, 1 hulls and 1 components changed")) << run.out.toStdString();
            EXPECT_EQ(written.join(' ').toStdString(), "ComponentDefinitions_A.xml ShipHulls_A.xml");
        } else if (c.expect == Case::AllWritten) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err.toStdString(), "");
            EXPECT_EQ(written.join(' ').toStdString(), NAMES.join(' ').toStdString());
        } else if (run.status == 0) {
            EXPECT_EQ(written.size(), run.err.isEmpty() ? 3 : 2) << run.err.toStdString();
        }
    }
}

// The save runs out of memory: status 1 with the reason, no success
// report, every file whole old or whole new, no temporary file left, and
// the folder free for the next save (the last case writes into it). The
// bound is set when the program comes to the save, counted from what it
// holds then; here the save needs about 27 MiB more.
TEST_F(ApplyMemoryTest, MemoryThatRunsOutWhileSavingStopsTheSaveWithStatusOne)
{
    struct Case {
        std::uint64_t more_mib;
        enum { NothingWritten, Either, AllWritten } expect;
    };
    for (const Case c : {Case{1, Case::NothingWritten}, Case{16, Case::NothingWritten}, Case{24, Case::Either},
                         Case{27, Case::Either}, Case{30, Case::Either}, Case{1024, Case::AllWritten}}) {
        SCOPED_TRACE(std::to_string(c.more_mib) + " MiB more at the save");
        write_old_copies();
        SaveWait wait;
        wait.more_address_space = c.more_mib * MiB;
        const ApplyRun run = run_apply_held_at_save({"--src", path("src"), "--dst", path("out")}, path("out"), wait);
        ASSERT_GT(wait.peak, 0u) << "the program did not come to the save: " << run.err.toStdString();
        ASSERT_NO_FATAL_FAILURE(expect_clean_end(run));
        const QStringList written = expect_each_file_old_or_new();
        if (c.expect == Case::NothingWritten) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err.toStdString(), std::string(SAVE_STOPPED) + "\n");
            EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
        } else if (c.expect == Case::AllWritten) {
            EXPECT_EQ(run.status, 0) << run.err.toStdString();
            EXPECT_EQ(written.join(' ').toStdString(), NAMES.join(' ').toStdString());
        } else if (run.status == 0) {
            EXPECT_EQ(written.join(' ').toStdString(), NAMES.join(' ').toStdString());
        }
    }
}

// Memory that runs out for the --save-settings file once the data files
// are written: the run does not stop there. The summary counts the files
// written, the settings file is named with the reason, the status is 1, and
// no settings file is left. A long file name makes each saved value's key
// long, so that the settings need several times what the save needs.
TEST_F(ApplyMemoryTest, ASettingsFileThatMemoryRunsOutForIsNamedAfterTheFilesWritten)
{
    const QString large = "ShipHulls_" + QString(230, 'L') + ".xml";
    ASSERT_TRUE(QFile::copy(path("src", "ShipHulls_B.xml"), path("small", large)));
    const QString settings = tmp.filePath("settings.json");
    for (const std::uint64_t more_mib : {36, 48, 1024}) {
        SCOPED_TRACE(std::to_string(more_mib) + " MiB more at the save");
        ASSERT_TRUE(QDir(path("out")).removeRecursively() && QDir(tmp.path()).mkpath("out"));
        SaveWait wait;
        wait.more_address_space = more_mib * MiB;
        const ApplyRun run = run_apply_held_at_save(
            {"--src", path("small"), "--dst", path("out"), "--save-settings", settings}, path("out"), wait);
        ASSERT_GT(wait.peak, 0u) << "the program did not come to the save: " << run.err.toStdString();
        ASSERT_NO_FATAL_FAILURE(expect_clean_end(run));
        if (more_mib == 1024) {
            EXPECT_EQ(run.status, 0) << run.err.toStdString();
            EXPECT_TRUE(QFileInfo::exists(settings));
        } else if (QFileInfo::exists(path("out", large))) {
            // The save got through: the settings could not.
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(run.out.startsWith("3 file(s) written, 187501 hulls and 1 components changed"))
                << run.out.toStdString();
            EXPECT_EQ(run.err.toStdString(), "Settings file " + settings.toStdString() + ": " + SETTINGS_OUT_OF_MEMORY + "\n");
            EXPECT_FALSE(QFileInfo::exists(settings));
        }
    }
}

// A thousand small files, read on several threads, with the C library's
// allocator as it is set by default (each thread's heap reserved in
// advance): just above what the program takes to start, memory runs out
// for many of them, at times even for the reason on the reading thread.
// Each such file is named as unread and the others are read, and what was
// read is written (or its save stops). The reading threads' heaps are
// reserved before the files are read, so the calling thread may find no
// memory left even for a file's line in the list of unread files while
// they still read: the run then stops as a whole, before anything is
// written, which is a clean end too.
TEST_F(ApplyMemoryTest, ManySmallFilesThatMemoryRunsOutForAreEachLeftUnread)
{
    const std::uint64_t start = program_start_address_space();
    ASSERT_GT(start, 0u) << "the program does not start under any bound";
    ASSERT_TRUE(QDir(tmp.path()).mkpath("many"));
    for (int i = 0; i < 1000; ++i)
        write_file(path("many", QStringLiteral("ShipHulls_%1.xml").arg(i, 4, 10, QLatin1Char('0'))),
                   QStringLiteral("<L><ShipHull><Name>S%1</Name><DisplaySize>60</DisplaySize></ShipHull></L>").arg(i).toUtf8());
    for (const std::uint64_t more_mib : {8, 16, 24, 32, 40}) {
        SCOPED_TRACE(std::to_string(more_mib) + " MiB more than the program takes to start");
        ASSERT_TRUE(QDir(path("out")).removeRecursively() && QDir(tmp.path()).mkpath("out"));
        ChildSetup bound;
        bound.address_space = start + more_mib * MiB;
        bound.default_allocator = true;
        const ApplyRun run = run_apply({"--src", path("many"), "--dst", path("out")}, bound);
        const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
        qsizetype unread = 0;
        for (const QString& line : lines)
            if (line.startsWith("ShipHulls_") && line.endsWith(": not enough memory"))
                ++unread;
        if (unread == 1000) {
            // Not one file read: no entries, as for files that hold none.
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(lines.value(1000).toStdString(),
                      "No ship hull or component entries in the data files of " + path("many").toStdString());
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(expect_clean_end(run));
        if (run.status == 0) {
            EXPECT_EQ(unread, lines.size()) << run.err.toStdString();
            EXPECT_EQ(folder_listing(path("out")).size(), 1000 - unread);
        } else {
            const std::string last = lines.value(lines.size() - 1).toStdString();
            EXPECT_TRUE(last == SAVE_STOPPED || last == SAVE_STOPPED_WHILE_COMMITTING || last == RUN_STOPPED) << last;
            if (last == RUN_STOPPED) {
                EXPECT_EQ(folder_listing(path("out")).size(), 0);
            }
        }
    }
}

} // namespace
} // namespace tolvex::test

#endif // _WIN32
