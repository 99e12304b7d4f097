// Saving never loses a file: target names that meet, a device that refuses
// more bytes, and source files that changed on disk since they were read.

#include "core/data/analysis.h"
#include "core/data/readers.h"
#include "core/data/file_writer.h"
#include "core/sys/platform.h"
#include "core/settings/settings_document.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

using namespace tolvex;
using tolvex::test::read_text;
using tolvex::test::write_file;

namespace {

std::string hull_file(const std::string& name, int size)
{
    return "<HullList>\n  <ShipHull>\n    <Name>" + name + "</Name>\n    <DisplaySize>" +
           std::to_string(size) + "</DisplaySize>\n  </ShipHull>\n</HullList>";
}

std::string written(const std::string& source_text)
{
    return "<?xml version='1.0' encoding='utf-8'?>\n" + source_text;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

class SaveSafety : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString path(const QString& rel) const { return tmp.filePath(rel); }
    std::string spath(const QString& rel) const { return path(rel).toStdString(); }

    // Everything the analysis of `folder` reads.
    AnalysisResult analyse(const QString& folder) const
    {
        const std::optional<DataFiles> files = find_data_files(spath(folder));
        return files ? read_data_files(*files) : AnalysisResult{};
    }

    QTemporaryDir tmp;
};

} // namespace

// Two groups never write one target file, whatever their names: names
// that differ only in letter case are one name where the file system
// ignores it.
TEST_F(SaveSafety, TwoSourceFilesNeverBecomeOneTargetFile)
{
    struct Case {
        const char* what;
        std::vector<std::string> sources;  // relative paths, read in this order
        std::vector<std::string> targets;  // file names expected in the target folder
        std::vector<std::string> failures;
    };
    std::vector<Case> cases = {
        {"the same name in two folders",
         {"one/ShipHulls_A.xml", "two/ShipHulls_A.xml"},
         {"ShipHulls_A.xml"},
         {"ShipHulls_A.xml: another source file has the same name"}},
    };
    if (NAMES_IGNORE_CASE)
        cases.push_back({"names that differ in letter case",
                         {"one/ShipHulls_A.xml", "two/ShipHulls_a.xml"},
                         {"ShipHulls_A.xml"},
                         {"ShipHulls_a.xml: another source file has the same name"}});
    else
        cases.push_back({"names that differ in letter case",
                         {"one/ShipHulls_A.xml", "two/ShipHulls_a.xml"},
                         {"ShipHulls_A.xml", "ShipHulls_a.xml"},
                         {}});
#ifndef _WIN32
    // A backslash is an ordinary character of a file name here.
    cases.push_back({"names that differ before a backslash",
                     {"src/ShipHulls_a\\c.xml", "src/ShipHulls_b\\c.xml"},
                     {"ShipHulls_a\\c.xml", "ShipHulls_b\\c.xml"},
                     {}});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        HullList hulls;
        for (std::size_t i = 0; i < c.sources.size(); ++i) {
            const QString source = dir.filePath(QString::fromStdString(c.sources[i]));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(source).path()));
            write_file(source, hull_file("H" + std::to_string(i), 10 + static_cast<int>(i)));
            HullList one = parse_shiphull_file(source.toStdString());
            ASSERT_EQ(one.size(), 1u);
            EXPECT_EQ(one[0].filename(), QFileInfo(source).fileName().toStdString());
            hulls.push_back(std::move(one[0]));
        }

        const SaveResult r = save_files(hulls, {}, dir.filePath("out").toStdString(), "\n");
        EXPECT_EQ(r.saved, static_cast<int>(c.targets.size()));
        EXPECT_EQ(r.failures, c.failures);
        QStringList targets;
        for (const std::string& t : c.targets)
            targets << QString::fromStdString(t);
        EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name), targets);
        // The first source's copy is the one written.
        EXPECT_EQ(read_text(dir.filePath("out/") + targets.value(0)), written(hull_file("H0", 10)));
    }
}

#ifndef _WIN32  // a backslash separates folders on Windows
// The listing puts the two names through the analysis and the overview
// groups by them, so the full names must survive it.
TEST_F(SaveSafety, AnalysisKeepsBackslashesInFileNames)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("src"));
    write_file(path("src/ShipHulls_a\\c.xml"), hull_file("A", 1));
    write_file(path("src/ShipHulls_b\\c.xml"), hull_file("B", 2));
    const AnalysisResult result = analyse("src");
    ASSERT_EQ(result.hulls.size(), 2u);
    EXPECT_EQ(result.hulls[0].filename(), "ShipHulls_a\\c.xml");
    EXPECT_EQ(result.hulls[1].filename(), "ShipHulls_b\\c.xml");
    EXPECT_EQ(result.hulls[1].label(), "ShipHulls_b\\c.xml / B");
}
#endif

#ifndef _WIN32  // the file size limit of a child process is POSIX only

// A device that takes no more bytes (here: a file size limit of the
// process) fails that file with the system's reason; the old file stays,
// no partial file is left, and the other files are written.
TEST_F(SaveSafety, AFullDeviceGivesTheSystemsReasonAndLeavesNoPartialFile)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("out"));
    const std::string big_name(20000, 'x');  // far beyond the limit below
    write_file(path("ShipHulls_A.xml"), hull_file("small", 1));
    write_file(path("ShipHulls_B.xml"), hull_file(big_name, 2));
    write_file(path("ShipHulls_C.xml"), hull_file("small", 3));
    write_file(path("out/ShipHulls_B.xml"), "old copy");
    HullList hulls;
    for (const char* name : {"ShipHulls_A.xml", "ShipHulls_B.xml", "ShipHulls_C.xml"}) {
        HullList one = parse_shiphull_file(spath(name));
        ASSERT_EQ(one.size(), 1u);
        hulls.push_back(std::move(one[0]));
    }

    const std::string out = spath("out");
    test::ChildSetup setup;
    setup.max_file_size = 4096;
    const std::optional<std::string> report = test::run_in_child(
        [&] {
            const SaveResult r = save_files(hulls, {}, out, "\n");
            return std::to_string(r.saved) + "\n" + joined(r.failures);
        },
        setup);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, "2\nShipHulls_B.xml: " + std::generic_category().message(EFBIG) + "\n");
    EXPECT_EQ(read_text(path("out/ShipHulls_B.xml")), "old copy");
    EXPECT_EQ(read_text(path("out/ShipHulls_C.xml")), written(hull_file("small", 3)));
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"ShipHulls_A.xml", "ShipHulls_B.xml", "ShipHulls_C.xml"}));
}
#endif

// A source file that changed on disk after the analysis is not replaced:
// the save would undo an edit made outside the program, or bring back a
// deleted file. The other files are still written.
TEST_F(SaveSafety, ASourceFileChangedSinceTheAnalysisIsNotReplaced)
{
    struct Case {
        const char* what;
        std::function<void(const QString& file)> change;
        std::optional<std::string> after;  // the file's text after the save; nothing: no file
    };
    const std::string edited = hull_file("A", 99);  // the same size as the source text
    const std::vector<Case> cases = {
        {"touched", [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                       QFileDevice::FileModificationTime));
         }, hull_file("A", 10)},
        {"rewritten, same size", [&](const QString& file) {
             write_file(file, edited);
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600),
                                       QFileDevice::FileModificationTime));
         }, edited},
        {"deleted", [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        write_file(dir.filePath("ShipHulls_A.xml"), hull_file("A", 10));
        write_file(dir.filePath("ShipHulls_B.xml"), hull_file("B", 20));
        const std::optional<DataFiles> files = find_data_files(dir.path().toStdString());
        ASSERT_TRUE(files.has_value());
        AnalysisResult analysed = read_data_files(*files);
        ASSERT_EQ(analysed.hulls.size(), 2u);
        analysed.hulls[0].new_value = 2;
        analysed.hulls[1].new_value = 3;

        c.change(dir.filePath("ShipHulls_A.xml"));
        // The source folder in another spelling.
        const SaveResult r = save_files(analysed.hulls, {}, dir.path().toStdString() + "/./", "\n");
        EXPECT_EQ(r.saved, 1);
        EXPECT_EQ(r.failures,
                  std::vector<std::string>{"ShipHulls_A.xml: changed on disk since the analysis; not replaced"});
        if (c.after)
            EXPECT_EQ(read_text(dir.filePath("ShipHulls_A.xml")), *c.after);
        else
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("ShipHulls_A.xml")));
        EXPECT_EQ(read_text(dir.filePath("ShipHulls_B.xml")), written(hull_file("B", 3)));
    }
}

// A source file is looked at again just before its copy takes its place:
// one edited while the save is under way, after its copy was written, is
// not replaced either.
TEST_F(SaveSafety, ASourceFileChangedWhileTheSaveIsUnderWayIsNotReplaced)
{
    write_file(path("ShipHulls_A.xml"), hull_file("A", 10));
    write_file(path("ShipHulls_B.xml"), hull_file("B", 20));
    AnalysisResult analysed = analyse(".");
    ASSERT_EQ(analysed.hulls.size(), 2u);
    analysed.hulls[0].new_value = 2;
    analysed.hulls[1].new_value = 3;
    const std::string edited = hull_file("A edited", 10);

    SaveOptions options;
    options.line_end = "\n";
    // Told before the second file is written, when the first one's copy is done.
    options.progress = [&](std::size_t number, std::size_t, const std::string&) {
        if (number == 2)
            write_file(path("ShipHulls_A.xml"), edited);
    };
    const SaveResult r = save_files(analysed.hulls, {}, tmp.path().toStdString(), options);
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(r.failures,
              std::vector<std::string>{"ShipHulls_A.xml: changed on disk since the analysis; not replaced"});
    EXPECT_EQ(read_text(path("ShipHulls_A.xml")), edited);
    EXPECT_EQ(read_text(path("ShipHulls_B.xml")), written(hull_file("B", 3)));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"ShipHulls_A.xml", "ShipHulls_B.xml"}));
}

#ifndef _WIN32  // links to files: POSIX only
// A source file that is a link to a file of the target folder is that
// file: an edit of it since the analysis is kept, whatever name the save
// meets it under. A plain file beside it is the file of its own name.
TEST_F(SaveSafety, ASourceFileThatLinksIntoTheTargetIsLookedAtThere)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("src"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("dst"));
    write_file(path("dst/ShipHulls_A.xml"), hull_file("A", 10));
    ASSERT_TRUE(QFile::link("../dst/ShipHulls_A.xml", path("src/ShipHulls_A.xml")));
    write_file(path("src/ShipHulls_B.xml"), hull_file("B", 20));
    AnalysisResult analysed = analyse("src");
    ASSERT_EQ(analysed.hulls.size(), 2u);
    ASSERT_TRUE(analysed.hulls[0].source() && analysed.hulls[1].source());
    const auto real = [&](const QString& rel) { return QFileInfo(path(rel)).canonicalFilePath().toStdString(); };
    EXPECT_EQ(analysed.hulls[0].source()->real_path(), real("dst/ShipHulls_A.xml"));
    EXPECT_EQ(analysed.hulls[1].source()->real_path(), real("src/ShipHulls_B.xml"));
    analysed.hulls[0].new_value = 2;
    analysed.hulls[1].new_value = 3;

    const std::string edited = hull_file("A edited", 10);
    write_file(path("dst/ShipHulls_A.xml"), edited);
    const SaveResult r = save_files(analysed.hulls, {}, spath("dst"), "\n");
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(r.failures,
              std::vector<std::string>{"ShipHulls_A.xml: changed on disk since the analysis; not replaced"});
    EXPECT_EQ(read_text(path("dst/ShipHulls_A.xml")), edited);
    EXPECT_EQ(read_text(path("dst/ShipHulls_B.xml")), written(hull_file("B", 3)));
}
#endif

#ifdef __linux__  // two names swapped in one step: Linux only
// The file that the copy takes the place of is looked at once more right
// after the swap: an edit that lands after the last look before it (here:
// made by the look itself, once it has looked) is put back, and the copy
// stays out.
TEST_F(SaveSafety, AnEditJustAfterTheLastLookIsPutBack)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("out"));
    write_file(path("out/ShipHulls_A.xml"), "as read");
    write_file(path("out/ShipHulls_B.xml"), "as read");
    FolderWriter writer(spath("out"));
    ASSERT_EQ(writer.lock(std::chrono::milliseconds(0)), FolderWriter::LockResult::Taken);
    // "A" is edited while it is looked at the first time; "B" is not.
    const auto check_of = [this](const QString& name, bool edit) {
        return [this, name, edit, looks = 0](const std::string& current, const std::string&) mutable {
            const bool as_read = read_text(path("out/") + QString::fromStdString(current)) == "as read";
            if (edit && looks++ == 0)
                write_file(path("out/" + name), "edited");
            return as_read ? std::string() : std::string("changed");
        };
    };
    ASSERT_EQ(writer.stage("ShipHulls_A.xml", "copy", check_of("ShipHulls_A.xml", true)), "");
    ASSERT_EQ(writer.stage("ShipHulls_B.xml", "copy", check_of("ShipHulls_B.xml", false)), "");
    EXPECT_EQ(writer.commit(), (std::vector<std::string>{"changed", ""}));
    EXPECT_EQ(read_text(path("out/ShipHulls_A.xml")), "edited");
    EXPECT_EQ(read_text(path("out/ShipHulls_B.xml")), "copy");
    EXPECT_EQ(test::folder_listing(path("out")), (QStringList{"ShipHulls_A.xml", "ShipHulls_B.xml"}));
}
#endif

// A source file deleted between the listing and the reading gives no
// entries and its problem line; the files after it are read as usual, and
// the save writes only the files that gave entries.
TEST_F(SaveSafety, ASourceFileDeletedBeforeItIsReadIsLeftOut)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("src"));
    write_file(path("src/ShipHulls_A.xml"), hull_file("A", 10));
    write_file(path("src/ShipHulls_B.xml"), hull_file("B", 20));
    write_file(path("src/ComponentDefinitions_C.xml"),
              "<L><ComponentDefinition><BodyScaling><X>1</X></BodyScaling></ComponentDefinition></L>");
    const std::optional<DataFiles> files = find_data_files(spath("src"));
    ASSERT_TRUE(files.has_value());
    ASSERT_TRUE(QFile::remove(path("src/ShipHulls_A.xml")));

    AnalysisResult analysed = read_data_files(*files);
    EXPECT_EQ(analysed.problems, std::vector<std::string>{"ShipHulls_A.xml: cannot be read: " +
                                                          std::generic_category().message(ENOENT)});
    EXPECT_EQ(analysis_status(analysed),
              "Analysis: 2 ShipHull files (1 entries)  \u00B7  1 ComponentDef files (1 entries)");
    ASSERT_EQ(analysed.hulls.size(), 1u);
    analysed.hulls[0].new_value = 3;

    const SaveResult r = save_files(analysed.hulls, analysed.comps, spath("out"), "\n");
    EXPECT_EQ(r.saved, 2);
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"ComponentDefinitions_C.xml", "ShipHulls_B.xml"}));
    EXPECT_EQ(read_text(path("out/ShipHulls_B.xml")), written(hull_file("B", 3)));
    EXPECT_FALSE(QFileInfo::exists(path("src/ShipHulls_A.xml")));
}

// The program's own save is no change from outside: saving over the
// sources twice works, also through a link to the source folder.
TEST_F(SaveSafety, SavingOverTheSourcesTwiceReplacesThemBothTimes)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("src"));
#ifdef _WIN32
    const QString first_target = "src";  // Qt makes no links to folders there
#else
    ASSERT_TRUE(QFile::link(path("src"), path("link")));
    const QString first_target = "link";
#endif
    write_file(path("src/ShipHulls_A.xml"), hull_file("A", 10));
    AnalysisResult analysed = analyse("src");
    ASSERT_EQ(analysed.hulls.size(), 1u);

    analysed.hulls[0].new_value = 2;
    SaveResult r = save_files(analysed.hulls, {}, spath(first_target), "\n");
    EXPECT_EQ(r.saved, 1);
    EXPECT_TRUE(r.failures.empty()) << r.failures[0];
    analysed.hulls[0].new_value = 3;
    r = save_files(analysed.hulls, {}, spath("src"), "\n");
    EXPECT_EQ(r.saved, 1);
    EXPECT_TRUE(r.failures.empty()) << r.failures[0];
    EXPECT_EQ(read_text(path("src/ShipHulls_A.xml")), written(hull_file("A", 3)));
}

TEST_F(SaveSafety, TheTargetIsTheSourceFolderAlsoInAnotherSpelling)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("src/sub"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("analysed"));
    write_file(path("analysed/ShipHulls_A.xml"), hull_file("A", 10));
    const AnalysisResult analysed = analyse("analysed");
    const HullList& hulls = analysed.hulls;

    struct Case {
        std::string src;
        std::string dst;
        bool same;
    };
    std::vector<Case> cases = {
        {spath("src"), spath("src"), true},
        {spath("src"), spath("src") + "/", true},
        {spath("src"), spath("src/sub/.."), true},
        // Letter case counts where the file system counts it.
        {spath("src"), spath("SRC"), NAMES_IGNORE_CASE},
        {spath("src"), spath("src/sub"), false},
        {spath("src"), spath("missing"), false},
        {"", spath("src"), false},
        // The folder the entries were read from counts as the source folder too.
        {spath("src"), spath("analysed/"), true},
    };
#ifdef _WIN32
    std::string backslashed = spath("src");
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    cases.push_back({spath("src"), backslashed + "\\", true});
#else
    ASSERT_TRUE(QFile::link(path("src"), path("link")));
    cases.push_back({spath("src"), spath("link"), true});
    cases.push_back({spath("link"), spath("src"), true});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src + " -> " + c.dst);
        EXPECT_EQ(target_is_source_folder(hulls, {}, c.src, c.dst), c.same);
    }
}

// Temporary files of a settings save that was killed (also those of the
// name that such saves once had) are removed by the next save into that
// folder; names that only look alike, and what is no regular file, stay.
TEST_F(SaveSafety, LeftoversOfAKilledSettingsSaveAreRemovedByTheNextSave)
{
    const QString config = path("tolvex_mod_config.json");
    const QStringList leftovers{".tolvex-abcd1234.tmp", ".tolvex-save-0a1b2c3d.tmp"};
    const QStringList alike{".tolvex-ABCD1234.tmp", ".tolvex-abcd123.tmp", ".tolvex-abcd1234.tmp.old",
                            ".tolvex-save-abcd1234.json"};
    for (const QString& name : leftovers + alike)
        write_file(path(name), "left");
    ASSERT_TRUE(QDir(tmp.path()).mkdir(".tolvex-save-folder01.tmp"));
    // Where names differ only in letter case for the file system, a name
    // like a leftover's is the leftover.
    QStringList kept = test::names_after_writing(leftovers + alike);
    for (const QString& name : leftovers)
        kept.removeAll(name);
    EXPECT_FALSE(write_settings_file(config.toStdString(), "{}"));
    QStringList expected = kept + QStringList{".tolvex-save-folder01.tmp", "tolvex_mod_config.json"};
    expected.sort();
    EXPECT_EQ(test::folder_listing(tmp.path()), expected);

#ifndef _WIN32  // processes killed by fork and kill: POSIX only
    for (const QString& name : alike)
        QFile::remove(path(name));
    QDir(tmp.path()).rmdir(".tolvex-save-folder01.tmp");
    const std::string text = settings_json(ConfigData{}) + std::string(200000, ' ');
    for (int round = 0; round < 10; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            alarm(20);
            for (;;)
                write_settings_file(config.toStdString(), text);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(round * 7000));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    EXPECT_FALSE(write_settings_file(config.toStdString(), "{}"));
    EXPECT_EQ(test::folder_listing(tmp.path()), QStringList{"tolvex_mod_config.json"});
#endif
}
