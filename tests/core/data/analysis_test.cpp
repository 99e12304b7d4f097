#include "core/data/analysis.h"
#include "core/data/readers.h"
#include "core/sys/platform.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/mman.h>
#endif

using namespace tolvex;
using tolvex::test::write_file;

namespace {

std::string path_text(const QTemporaryDir& dir)
{
    return dir.path().toStdString();
}

const QByteArray HULLS_TWO = "<HullList>\n"
                             "  <ShipHull><Name>A</Name><DisplaySize>10</DisplaySize></ShipHull>\n"
                             "  <ShipHull><Name>B</Name><DisplaySize>20</DisplaySize></ShipHull>\n"
                             "</HullList>\n";
const QByteArray HULLS_ONE = "<HullList><ShipHull><Name>C</Name><DisplaySize>30</DisplaySize></ShipHull></HullList>";
const QByteArray COMPS_ONE = "<ComponentList><ComponentDefinition><ComponentId>1</ComponentId><Name>Gun</Name>"
                             "<BodyScaling><X>1.0</X><Y>2.0</Y></BodyScaling></ComponentDefinition></ComponentList>";

} // namespace

TEST(AnalysisFiles, ListsMatchingEntriesSortedByCodePoint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"ShipHulls_a.xml", "ShipHulls.xml", "ShipHulls_B.xml", "ShipHulls_2.xml",
                             "shiphulls_low.xml", "ShipHulls_x.XML", "ShipHulls.xml.bak", "OtherShipHulls.xml",
                             "ComponentDefinitions_Z.xml", "ComponentDefinitions.xml", "ComponentDefinitions_a.xml",
                             "Components.xml",
                             "ShipHulls_ü.xml"})
        write_file(dir.filePath(name), "");
    // A matching subfolder counts as a file; files below it are not listed.
    ASSERT_TRUE(QDir(dir.path()).mkpath("ShipHulls_dir.xml"));
    write_file(dir.filePath("ShipHulls_dir.xml/ShipHulls_inner.xml"), "");

    const std::optional<DataFiles> files = find_data_files(path_text(dir));
    ASSERT_TRUE(files.has_value());
    const std::string base = path_text(dir) + "/";
    std::vector<std::string> hulls{base + "ShipHulls.xml",     base + "ShipHulls_2.xml",   base + "ShipHulls_B.xml",
                                   base + "ShipHulls_a.xml",   base + "ShipHulls_dir.xml", base + "ShipHulls_x.XML",
                                   base + "ShipHulls_ü.xml",   base + "shiphulls_low.xml"};
    if (!NAMES_IGNORE_CASE) {
        // Letter case counts in the patterns where the file system counts it.
        std::erase(hulls, base + "ShipHulls_x.XML");
        std::erase(hulls, base + "shiphulls_low.xml");
    }
    EXPECT_EQ(files->hull_files.paths(), hulls);
    // "_Z" before "_a": code points, not the case-blind order of the folder listing.
    EXPECT_EQ(files->comp_files.paths(), (std::vector<std::string>{base + "ComponentDefinitions.xml",
                                                           base + "ComponentDefinitions_Z.xml",
                                                           base + "ComponentDefinitions_a.xml"}));
}

TEST(AnalysisFiles, PathHandling)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write_file(dir.filePath("ShipHulls.xml"), HULLS_ONE);
    const std::string folder = path_text(dir);

    // Blanks around the path are dropped; the paths use the trimmed text.
    const std::optional<DataFiles> padded = find_data_files("  " + folder + " \t");
    ASSERT_TRUE(padded.has_value());
    EXPECT_EQ(padded->hull_files.paths(), std::vector<std::string>{folder + "/ShipHulls.xml"});

    // A trailing separator is not doubled.
    const std::optional<DataFiles> slashed = find_data_files(folder + "/");
    ASSERT_TRUE(slashed.has_value());
    EXPECT_EQ(slashed->hull_files.paths(), std::vector<std::string>{folder + "/ShipHulls.xml"});
#ifdef _WIN32
    // A backslash separates folders too; as the last character it is kept.
    const std::optional<DataFiles> backslashed = find_data_files(folder + "\\");
    ASSERT_TRUE(backslashed.has_value());
    EXPECT_EQ(backslashed->hull_files.paths(), std::vector<std::string>{folder + "\\ShipHulls.xml"});
#endif

    // Not a folder: nothing.
    EXPECT_FALSE(find_data_files("").has_value());
    EXPECT_FALSE(find_data_files("   ").has_value());
    EXPECT_FALSE(find_data_files(folder + "/ShipHulls.xml").has_value());
    EXPECT_FALSE(find_data_files(folder + "/missing").has_value());
    // Bytes that are no UTF-8 text (on Windows no name at all) end nothing.
    EXPECT_FALSE(find_data_files(folder + "/missing\xFF\xC3").has_value());

    // An empty folder gives two empty lists.
    QTemporaryDir empty;
    const std::optional<DataFiles> none = find_data_files(path_text(empty));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->hull_files.empty());
    EXPECT_TRUE(none->comp_files.empty());
}

TEST(AnalysisRead, ReadsFilesInOrderAndCountsEveryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write_file(dir.filePath("ShipHulls_B.xml"), HULLS_ONE);
    write_file(dir.filePath("ShipHulls.xml"), HULLS_TWO);
    write_file(dir.filePath("ShipHulls_broken.xml"), "<HullList><ShipHull>");
    write_file(dir.filePath("ComponentDefinitions.xml"), COMPS_ONE);
    ASSERT_TRUE(QDir(dir.path()).mkpath("ComponentDefinitions_dir.xml"));

    const std::optional<DataFiles> files = find_data_files(path_text(dir));
    ASSERT_TRUE(files.has_value());
    std::vector<std::string> progress;
    const std::thread::id caller = std::this_thread::get_id();
    const AnalysisResult result = read_data_files(*files, [&](std::size_t n, std::size_t total, const std::string& path) {
        progress.push_back(reading_progress_text(n, total, path));
        EXPECT_EQ(std::this_thread::get_id(), caller);  // files are read on other threads, told here
    });

    EXPECT_EQ(progress, (std::vector<std::string>{"Reading 1 of 5: ShipHulls.xml", "Reading 2 of 5: ShipHulls_B.xml",
                                                  "Reading 3 of 5: ShipHulls_broken.xml",
                                                  "Reading 4 of 5: ComponentDefinitions.xml",
                                                  "Reading 5 of 5: ComponentDefinitions_dir.xml"}));
    // Files that gave no entries because they could not be read or parsed.
    EXPECT_EQ(result.problems,
              (std::vector<std::string>{"ShipHulls_broken.xml: XML error: no element found at line 1, column 21",
                                        "ComponentDefinitions_dir.xml: cannot be read: it is a folder"}));
    ASSERT_EQ(result.hulls.size(), 3u);
    EXPECT_EQ(result.hulls[0].label_extra, "A");
    EXPECT_EQ(result.hulls[1].label_extra, "B");
    EXPECT_EQ(result.hulls[2].label_extra, "C");
    EXPECT_EQ(result.hulls[2].filename(), "ShipHulls_B.xml");
    ASSERT_EQ(result.comps.size(), 1u);
    EXPECT_EQ(result.comps[0].component_name, "Gun");
    // The entries keep their file's document alive.
    EXPECT_NE(result.hulls[0].tree(), nullptr);
    EXPECT_EQ(result.hulls[0].tree(), result.hulls[1].tree());

    EXPECT_EQ(analysis_status(result),
              "Analysis: 3 ShipHull files (3 entries)  ·  2 ComponentDef files (1 entries)");
}

// A file that leaves the parser in a bad state (one that failed, one nested
// a million levels deep) spoils none of the files read after it.
TEST(AnalysisRead, EveryFileReadsAsIfItWereTheOnlyOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int levels = 1'000'000;
    const QByteArray open_tags = QByteArray("<e>").repeated(levels);
    const QByteArray close_tags = QByteArray("</e>").repeated(levels);
    write_file(dir.filePath("ShipHulls_A.xml"), "<HullList>" + open_tags + close_tags
                                                   + "<ShipHull><Name>Deep</Name><DisplaySize>6</DisplaySize></ShipHull>"
                                                     "</HullList>");
    write_file(dir.filePath("ShipHulls_B.xml"), HULLS_TWO);
    write_file(dir.filePath("ShipHulls_C.xml"), "<HullList>" + open_tags);
    write_file(dir.filePath("ShipHulls_D.xml"), HULLS_ONE);
    write_file(dir.filePath("ComponentDefinitions_Z.xml"), COMPS_ONE);

    const AnalysisResult result = read_data_files(*find_data_files(path_text(dir)));
    EXPECT_EQ(result.problems, std::vector<std::string>{"ShipHulls_C.xml: XML error: no element found at line 1, "
                                                        "column 3000011"});
    ASSERT_EQ(result.hulls.size(), 4u);
    EXPECT_EQ(result.hulls[0].label_extra, "Deep");
    EXPECT_EQ(result.hulls[1].label_extra, "A");
    EXPECT_EQ(result.hulls[2].label_extra, "B");
    EXPECT_EQ(result.hulls[3].filename(), "ShipHulls_D.xml");
    ASSERT_EQ(result.comps.size(), 1u);
    EXPECT_EQ(result.comps[0].x_orig, 1.0);
}

#ifndef _WIN32
// Names are bytes: a folder and a file whose names are not UTF-8 text are
// listed and read under their own names. (Windows names are always text.)
TEST(AnalysisRead, NamesThatAreNoUtf8TextAreListedAndRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = path_text(dir) + "/sr\xE9" "c";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const char* name : {"/ShipHulls_ok.xml", "/ShipHulls_lat\xE9.xml", "/ComponentDefinitions_\xFF.xml"}) {
        std::FILE* f = std::fopen((folder + name).c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        const QByteArray& text = name[1] == 'S' ? HULLS_ONE : COMPS_ONE;
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), f);
        std::fclose(f);
    }
    const std::optional<DataFiles> files = find_data_files(folder);
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(files->hull_files.paths(),
              (std::vector<std::string>{folder + "/ShipHulls_lat\xE9.xml", folder + "/ShipHulls_ok.xml"}));
    const AnalysisResult result = read_data_files(*files);
    EXPECT_TRUE(result.problems.empty());
    ASSERT_EQ(result.hulls.size(), 2u);
    EXPECT_EQ(result.hulls[0].filename(), "ShipHulls_lat\xE9.xml");
    ASSERT_EQ(result.comps.size(), 1u);
    EXPECT_EQ(result.comps[0].filename(), "ComponentDefinitions_\xFF.xml");
}
#endif

// A file of 2 GiB or more is refused before it is read (the file here is
// sparse and takes no room on the disk).
TEST(AnalysisRead, FilesOfTwoGibibytesAreRefusedUpFront)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write_file(dir.filePath("ShipHulls_A.xml"), HULLS_ONE);
    {
        QFile big(dir.filePath("ShipHulls_Big.xml"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64{1} << 31));
    }
    const AnalysisResult result = read_data_files(*find_data_files(path_text(dir)));
    EXPECT_EQ(result.problems, std::vector<std::string>{"ShipHulls_Big.xml: 2 GiB or larger; not read"});
    EXPECT_EQ(result.hulls.size(), 1u);
}

// Files are read on several threads and finish in any order; the lists, the
// problems and the progress follow the file names all the same, and every
// file gives what it gives read alone, also when the list of a file merged
// before it, with more room or with less, is handed on to it, on one
// thread or on several. 80 files: their slots come in more than one block.
TEST(AnalysisRead, ManyFilesOfAnySizeMergeInNameOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto name = [](const char* kind, int i) {
        return QStringLiteral("%1_%2.xml").arg(kind).arg(i, 2, 10, QLatin1Char('0'));
    };
    for (int i = 0; i < 40; ++i) {
        // Large and small files alternate, so that later files end first.
        QByteArray hulls = "<HullList>";
        for (int k = 0, n = i % 2 ? 1 : 3000; k < n; ++k)
            hulls += "<ShipHull><Name>" + QByteArray::number(i) + "-" + QByteArray::number(k) +
                     "</Name><DisplaySize>" + QByteArray::number(k) + "</DisplaySize></ShipHull>";
        write_file(dir.filePath(name("ShipHulls", i)), i % 7 == 3 ? hulls : hulls + "</HullList>");
        QByteArray comps = "<ComponentList>";
        for (int k = 0, n = i % 3 ? 1 : 1000 + i; k < n; ++k)
            comps += "<ComponentDefinition><ComponentId>" + QByteArray::number(k) + "</ComponentId><Name>C" +
                     QByteArray::number(i) + "</Name><BodyScaling><X>1.5</X></BodyScaling></ComponentDefinition>";
        write_file(dir.filePath(name("ComponentDefinitions", i)), i % 5 == 1 ? "<broken" : comps + "</ComponentList>");
    }
    const std::optional<DataFiles> files = find_data_files(path_text(dir));
    ASSERT_TRUE(files.has_value());

    HullList hulls;
    ComponentList comps;
    std::vector<std::string> problems;
    for (const std::string& path : files->hull_files.paths()) {
        std::string problem;
        for (HullEntry& e : parse_shiphull_file(path, &problem))
            hulls.push_back(std::move(e));
        if (!problem.empty())
            problems.push_back(base_name(path) + ": " + problem);
    }
    for (const std::string& path : files->comp_files.paths()) {
        std::string problem;
        for (ComponentEntry& e : parse_componentdef_file(path, &problem))
            comps.push_back(std::move(e));
        if (!problem.empty())
            problems.push_back(base_name(path) + ": " + problem);
    }
    EXPECT_EQ(problems.size(), 6u + 8u);
    for (const unsigned cores : {0u, 1u, 3u}) {
        SCOPED_TRACE(cores);
        std::vector<std::size_t> told;
        ReadingProbe probe;
        probe.cores = cores;
        const AnalysisResult result = read_data_files(
            *files, [&](std::size_t n, std::size_t, const std::string&) { told.push_back(n); }, probe);
        ASSERT_EQ(told.size(), 80u);
        for (std::size_t i = 0; i < told.size(); ++i)
            EXPECT_EQ(told[i], i + 1);
        EXPECT_EQ(result.problems, problems);
        ASSERT_EQ(result.hulls.size(), hulls.size());
        for (std::size_t i = 0; i < hulls.size(); ++i) {
            EXPECT_EQ(result.hulls[i].label(), hulls[i].label());
            EXPECT_EQ(result.hulls[i].original, hulls[i].original);
        }
        ASSERT_EQ(result.comps.size(), comps.size());
        for (std::size_t i = 0; i < comps.size(); ++i) {
            EXPECT_EQ(result.comps[i].label(), comps[i].label());
            EXPECT_EQ(result.comps[i].x_orig, comps[i].x_orig);
        }
    }
}

// A file larger than the texts that may be read at once (a third of all
// files' size) is read beside one other at most, and the files after it
// wait.
TEST(AnalysisRead, AFileLargerThanTheTextsReadAtOnceIsReadAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray large = "<HullList>";
    for (int k = 0; k < 2000; ++k)
        large += "<ShipHull><Name>L" + QByteArray::number(k) + "</Name><DisplaySize>" + QByteArray::number(k) +
                 "</DisplaySize></ShipHull>";
    write_file(dir.filePath("ShipHulls_B.xml"), large + "</HullList>");
    write_file(dir.filePath("ShipHulls_A.xml"), HULLS_ONE);
    write_file(dir.filePath("ShipHulls_C.xml"), HULLS_TWO);
    write_file(dir.filePath("ComponentDefinitions_A.xml"), COMPS_ONE);
    const AnalysisResult result = read_data_files(*find_data_files(path_text(dir)));
    ASSERT_EQ(result.hulls.size(), 1u + 2000u + 2u);
    EXPECT_EQ(result.hulls[0].label(), "ShipHulls_A.xml / C");
    EXPECT_EQ(result.hulls[1].label(), "ShipHulls_B.xml / L0");
    EXPECT_EQ(result.hulls[2000].label(), "ShipHulls_B.xml / L1999");
    EXPECT_EQ(result.hulls[2001].label(), "ShipHulls_C.xml / A");
    EXPECT_EQ(result.comps.size(), 1u);
    EXPECT_TRUE(result.problems.empty());
}

TEST(AnalysisStatus, NothingFound)
{
    EXPECT_EQ(analysis_status(AnalysisResult{}),
              "Analysis: 0 ShipHull files (0 entries)  ·  0 ComponentDef files (0 entries)");
}

#ifndef _WIN32
// Pipes, devices, closed folders, another user: POSIX only.

// Only regular files, and links to them, are read. A pipe would block the
// analysis and a device could be read without end; they are counted like a
// folder of that name and give no entries. Run in a child, so that a hang
// ends the child and not the test run.
TEST(AnalysisRead, PipesAndDevicesNamedLikeDataFilesAreNotRead)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
    write_file(dir.filePath("ShipHulls_A.xml"), HULLS_ONE);
    write_file(elsewhere.filePath("hulls.xml"), HULLS_TWO);
    ASSERT_TRUE(QFile::link(elsewhere.filePath("hulls.xml"), dir.filePath("ShipHulls_Link.xml")));
    ASSERT_EQ(mkfifo(dir.filePath("ShipHulls_Pipe.xml").toLocal8Bit().constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath("ShipHulls_Zero.xml")));
    ASSERT_EQ(mkfifo(dir.filePath("ComponentDefinitions_Pipe.xml").toLocal8Bit().constData(), 0644), 0);

    const std::string folder = path_text(dir);
    tolvex::test::ChildSetup setup;
    setup.timeout_seconds = 10;
    const std::optional<std::string> out = tolvex::test::run_in_child(
        [&] {
            const AnalysisResult r = read_data_files(*find_data_files(folder));
            std::string labels;
            for (const HullEntry& e : r.hulls)
                labels += e.label() + "; ";
            return analysis_status(r) + "\n" + labels;
        },
        setup);
    ASSERT_TRUE(out.has_value()) << "the analysis did not end";
    EXPECT_EQ(*out, "Analysis: 4 ShipHull files (3 entries)  \u00B7  1 ComponentDef files (0 entries)\n"
                    "ShipHulls_A.xml / C; ShipHulls_Link.xml / A; ShipHulls_Link.xml / B; ");
}

// A base file and many small additions beside it, a common shape of mod
// folders: every document and the entry lists take memory in proportion to
// what they hold. Before, each of the 1,601 documents reserved 8 MiB of
// address space, and the list made room for the first file's 100,000
// entries once per file (26 GB); the analysis then ended the program.
TEST(AnalysisRead, ALargeFileFollowedByManySmallOnesTakesMemoryInProportion)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray hull = "<ShipHull><DisplaySize>60</DisplaySize></ShipHull>";
    write_file(dir.filePath("ShipHulls_A.xml"), "<L>" + hull.repeated(100'000) + "</L>");
    for (int i = 0; i < 1600; ++i)
        write_file(dir.filePath(QStringLiteral("ShipHulls_B%1.xml").arg(i, 4, 10, QLatin1Char('0'))),
                   "<L>" + hull + "</L>");

    const std::string folder = path_text(dir);
    tolvex::test::ChildSetup setup;
    setup.timeout_seconds = 60;
    if (tolvex::test::ADDRESS_SPACE_CAN_BE_BOUND)
        setup.more_address_space = std::uint64_t{1} << 30;
    const std::optional<std::string> out = tolvex::test::run_in_child(
        [&] {
            const AnalysisResult r = read_data_files(*find_data_files(folder));
            return analysis_status(r) + "\n" + std::to_string(r.problems.size()) + " problems\n" +
                   std::string(r.hulls[99'999].filename()) + "\n" + std::string(r.hulls.back().filename());
        },
        setup);
    ASSERT_TRUE(out.has_value()) << "the analysis ended the program";
    EXPECT_EQ(*out, "Analysis: 1601 ShipHull files (101600 entries)  \u00B7  0 ComponentDef files (0 entries)\n"
                    "0 problems\nShipHulls_A.xml\nShipHulls_B1599.xml");
}

// Per file of a folder's analysis: "{name}: {entries}", or "{name}: {reason}"
// when it is unread; one line each, in name order.
std::string entries_per_file(const std::string& folder)
{
    const AnalysisResult r = read_data_files(*find_data_files(folder));
    std::map<std::string, int> counts;
    for (const HullEntry& e : r.hulls)
        ++counts[std::string(e.filename())];
    for (const ComponentEntry& e : r.comps)
        ++counts[std::string(e.filename())];
    std::map<std::string, std::string> files;
    for (const auto& [name, count] : counts)
        files[name] = std::to_string(count);
    for (const std::string& p : r.problems)
        files[p.substr(0, p.find(": "))] = p.substr(p.find(": ") + 2);
    std::string out;
    for (const auto& [name, what] : files)
        out += name + ": " + what + "\n";
    return out;
}

// Memory that runs out while a file is read, at any point of the reading,
// leaves that file unread with the reason "not enough memory"; every other
// file is read whole, and nothing ends the program. Each bound on the
// address space is tried in a fresh process of its own. On the development
// machine the large file fails with 8 MiB as its text is read, with 44 and
// 50 MiB while it is parsed, with 92 MiB as its entries are listed and with
// 110 MiB as they are merged (where a small file after it may find no room
// left either); with enough room every file is read.
TEST(AnalysisRead, MemoryThatRunsOutLeavesAFileUnreadAndTheOthersAreRead)
{
    if (!tolvex::test::ADDRESS_SPACE_CAN_BE_BOUND)
        GTEST_SKIP() << "the sanitizers reserve more address space than any bound";
    if (const char* role = tolvex::test::child_role()) {
        // "{MiB}|{folder}"
        const std::string r(role);
        if (!tolvex::test::limit_address_space(std::stoull(r) << 20))
            tolvex::test::end_child("no bound");
        tolvex::test::end_child(entries_per_file(r.substr(r.find('|') + 1)));
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write_file(dir.filePath("ShipHulls_A.xml"), HULLS_TWO);
    // 12 MB of text, 187,500 entries (30 MB of entry records).
    write_file(dir.filePath("ShipHulls_B.xml"),
               "<L>" + QByteArray("<ShipHull><Name>N</Name><DisplaySize>7</DisplaySize></ShipHull>").repeated(187'500) +
                   "</L>");
    write_file(dir.filePath("ShipHulls_C.xml"), HULLS_ONE);
    write_file(dir.filePath("ComponentDefinitions_A.xml"), COMPS_ONE);
    const std::string read = "ComponentDefinitions_A.xml: 1\nShipHulls_A.xml: 2\nShipHulls_B.xml: 187500\n"
                             "ShipHulls_C.xml: 1\n";
    const std::string unread = "not enough memory";

    for (const int mib : {8, 44, 50, 92, 110, 1024}) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        const std::optional<std::string> out = tolvex::test::run_test_alone(
            "AnalysisRead.MemoryThatRunsOutLeavesAFileUnreadAndTheOthersAreRead",
            std::to_string(mib) + "|" + path_text(dir));
        ASSERT_TRUE(out.has_value()) << "the analysis ended the program";
        if (mib == 8) {
            EXPECT_EQ(*out, "ComponentDefinitions_A.xml: 1\nShipHulls_A.xml: 2\nShipHulls_B.xml: " + unread +
                                "\nShipHulls_C.xml: 1\n");
        } else if (mib == 1024) {
            EXPECT_EQ(*out, read);
        } else {
            // Each file whole or unread.
            std::istringstream got(*out), whole(read);
            for (std::string line, full; std::getline(whole, full);) {
                ASSERT_TRUE(std::getline(got, line));
                EXPECT_TRUE(line == full || line == full.substr(0, full.find(':') + 2) + unread) << line;
            }
        }
    }
}

// Files that memory runs out for while the merge still waits for an earlier
// one are each left unread, however many they are: what is kept of such a
// file until the merge takes it needs no memory of its own (an exception
// thrown for want of memory lives in a small reserve of the C++ library).
// The reading threads find every byte of address space taken until each
// file was read; then the merge finds room again.
TEST(AnalysisRead, ManyFilesThatMemoryRunsOutForAheadOfTheMergeAreEachLeftUnread)
{
    if (!tolvex::test::ADDRESS_SPACE_CAN_BE_BOUND)
        GTEST_SKIP() << "the sanitizers reserve more address space than any bound";
    constexpr std::size_t FILES = 2000;
    constexpr std::size_t MiB = std::size_t{1} << 20;
    if (const char* role = tolvex::test::child_role()) {
        const std::optional<DataFiles> files = find_data_files(role);
        std::vector<std::pair<void*, std::size_t>> taken;
        taken.reserve(64);
        if (!files || !tolvex::test::limit_address_space(64 * MiB))
            tolvex::test::end_child("no bound");
        std::atomic<bool> full{false};
        std::atomic<std::size_t> ended{0};
        ReadingProbe probe;
        probe.cores = 2;
        probe.watch = [&](std::size_t, bool started) {
            if (!started)
                ++ended;
            while (started && !full)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        const ReadProgress progress = [&](std::size_t number, std::size_t, const std::string&) {
            if (number != 1)
                return;
            for (std::size_t size = 64 * MiB; size >= 4096 && taken.size() < taken.capacity();) {
                void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
                if (p == MAP_FAILED)
                    size /= 2;
                else
                    taken.emplace_back(p, size);
            }
            full = true;
            for (int ms = 0; ended < FILES && ms < 30'000; ++ms)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (const auto& [p, size] : taken)
                munmap(p, size);
        };
        const AnalysisResult r = read_data_files(*files, progress, probe);
        std::size_t unread = 0;
        std::string other;
        for (const std::string& p : r.problems)
            (p.ends_with(": not enough memory") ? void(++unread) : void(other += p + "\n"));
        tolvex::test::end_child(std::to_string(r.hulls.size()) + " read, " + std::to_string(unread) + " unread\n" +
                                other);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (std::size_t i = 0; i < FILES; ++i)
        write_file(dir.filePath(QString("ShipHulls_%1.xml").arg(i, 4, 10, QChar('0'))), HULLS_ONE);
    const std::optional<std::string> out = tolvex::test::run_test_alone(
        "AnalysisRead.ManyFilesThatMemoryRunsOutForAheadOfTheMergeAreEachLeftUnread", path_text(dir));
    ASSERT_TRUE(out.has_value()) << "the analysis ended the program";
    std::size_t read = 0, unread = 0;
    ASSERT_EQ(std::sscanf(out->c_str(), "%zu read, %zu unread", &read, &unread), 2) << *out;
    EXPECT_EQ(out->substr(out->find('\n') + 1), "") << "other problems";
    EXPECT_EQ(read + unread, FILES) << *out;
    EXPECT_GT(unread, FILES / 2) << *out;
}

// A folder that exists but cannot be listed is no valid source folder, and
// the system's reason comes with it; a missing folder has no reason.
TEST(AnalysisFiles, UnreadableFolderGivesTheSystemsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    write_file(dir.filePath("locked/ShipHulls.xml"), HULLS_ONE);
    // Reachable for everyone, the folder itself for no one.
    ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(chmod(dir.filePath("locked").toLocal8Bit().constData(), 0), 0);
    const std::string locked = dir.filePath("locked").toStdString();
    const std::string missing = dir.filePath("missing").toStdString();
    if (const std::string why = tolvex::test::unreachable_for_others(locked); !why.empty())
        GTEST_SKIP() << why;

    tolvex::test::ChildSetup setup;
    setup.drop_root = true;
    const std::optional<std::string> out = tolvex::test::run_in_child(
        [&] {
            std::string reason = "untouched";
            const bool listed = find_data_files(locked, &reason).has_value();
            std::string missing_reason = "untouched";
            const bool missing_listed = find_data_files(missing, &missing_reason).has_value();
            return std::to_string(listed) + "|" + reason + "|" + std::to_string(missing_listed) + "|" +
                   missing_reason;
        },
        setup);
    chmod(dir.filePath("locked").toLocal8Bit().constData(), 0755);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, "0|" + locked + ": " + std::generic_category().message(EACCES) + "|0|");
}
#endif // _WIN32
