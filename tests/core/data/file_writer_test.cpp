// Writing the modified data files: output form, new values, grouping,
// folder creation and per-file failures.

#include "core/data/analysis.h"
#include "core/sys/folder_writer.h"
#include "core/data/file_writer.h"
#include "core/data/readers.h"
#include "core/model/scaling.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace tolvex;
using tolvex::test::read_text;
using tolvex::test::write_file;

namespace {

// Folder of fixture files, taken from the build macro TOLVEX_FIXTURES; tests reach the files in it
// by appending paths such as "/writer/ShipHulls_Form.xml".
const QString FIXTURES = QStringLiteral(TOLVEX_FIXTURES);

// Builds a minimal ship hull document with one ShipHull holding the given Name and DisplaySize,
// each line ending in "\n" and the document ending in a final newline; hull_file("B", 20) gives
// five lines, the fourth "    <DisplaySize>20</DisplaySize>".
std::string hull_file(const std::string& name, int size)
{
    return "<HullList>\n  <ShipHull>\n    <Name>" + name + "</Name>\n    <DisplaySize>" +
           std::to_string(size) + "</DisplaySize>\n  </ShipHull>\n</HullList>\n";
}

std::string replace_all(std::string s, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, at p + to.size(), so a replacement that contains
    // `from` is not replaced again; for "a\nb" with "\n" to "\r\n" the match at 1 becomes
    // "a\r\nb", the next search starts at 3 and finds nothing, so the loop ends.
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

// Each test gets its own temporary folder, removed when the fixture is destroyed; path() resolves
// names inside it and spath() gives the std::string form that save_files and the readers take.
class FileWriter : public ::testing::Test {
protected:
    // Stops the test when no temporary folder could be made, so no test writes relative to an
    // invalid folder.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString path(const QString& rel) const { return tmp.filePath(rel); }
    std::string spath(const QString& rel) const { return path(rel).toStdString(); }

    QTemporaryDir tmp;
};

} // namespace

TEST_F(FileWriter, OutputFormIsByteExact)
{
    HullList hulls = parse_shiphull_file((FIXTURES + "/writer/ShipHulls_Form.xml").toStdString());
    ASSERT_EQ(hulls.size(), 2u);
    hulls[0].new_value = 2;
    const std::string expected = read_text(FIXTURES + "/writer/ShipHulls_Form.expected.xml");

    // saved counts files, not entries: both hulls come from one fixture file, so one save gives 1.
    SaveResult r = save_files(hulls, {}, spath("lf"), "\n");
    EXPECT_EQ(r.saved, 1);
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(read_text(path("lf/ShipHulls_Form.xml")), expected);

    r = save_files(hulls, {}, spath("crlf"), "\r\n");
    EXPECT_EQ(r.saved, 1);
    // The CRLF expectation is the LF one with every "\n" doubled, so every line break in the
    // output comes from the line-end argument.
    EXPECT_EQ(read_text(path("crlf/ShipHulls_Form.xml")), replace_all(expected, "\n", "\r\n"));
}

TEST_F(FileWriter, SourceLineEndsDoNotSurvive)
{
    // The source is written with CRLF line ends; saving with "\n" must leave no '\r', so line ends
    // are not carried over from what was read.
    write_file(path("ShipHulls_Crlf.xml"), replace_all(hull_file("A", 5), "\n", "\r\n"));
    const HullList hulls = parse_shiphull_file(spath("ShipHulls_Crlf.xml"));
    ASSERT_EQ(hulls.size(), 1u);
    ASSERT_EQ(save_files(hulls, {}, spath("out"), "\n").saved, 1);
    EXPECT_EQ(read_text(path("out/ShipHulls_Crlf.xml")).find('\r'), std::string::npos);
}

TEST_F(FileWriter, ComponentValuesGoOnlyIntoPresentElements)
{
    write_file(path("ComponentDefinitions_A.xml"),
              "<ComponentList>\n"
              "<ComponentDefinition><Name>A</Name><BodyScaling><X>0.75</X><Y>1</Y></BodyScaling>"
              "</ComponentDefinition>\n"
              "<ComponentDefinition><Name>B</Name><BodyScaling><Y>2</Y></BodyScaling>"
              "</ComponentDefinition>\n"
              "</ComponentList>");
    ComponentList comps = parse_componentdef_file(spath("ComponentDefinitions_A.xml"));
    ASSERT_EQ(comps.size(), 2u);
    comps[0].x_new = 0.12;
    // Writes as "-0.0": the sign of zero is kept, and whole numbers get ".0" (1.0 becomes "1.0"),
    // while 0.12 stays "0.12".
    comps[0].y_new = -0.0;
    comps[1].x_new = 1.0;  // B has no X: written nowhere
    comps[1].y_new = 1.0;

    const SaveResult r = save_files({}, comps, spath("out"), "\n");
    EXPECT_EQ(r.saved, 1);
    // The expected text also shows that B's BodyScaling gains no X element although x_new is set,
    // and that the XML declaration is put in front of a source that had none.
    EXPECT_EQ(read_text(path("out/ComponentDefinitions_A.xml")),
              "<?xml version='1.0' encoding='utf-8'?>\n<ComponentList>\n"
              "<ComponentDefinition><Name>A</Name><BodyScaling><X>0.12</X><Y>-0.0</Y></BodyScaling>"
              "</ComponentDefinition>\n"
              "<ComponentDefinition><Name>B</Name><BodyScaling><Y>1.0</Y></BodyScaling>"
              "</ComponentDefinition>\n"
              "</ComponentList>");
    // Saving changes no entry.
    EXPECT_EQ(comps[0].x_orig, 0.75);
    EXPECT_EQ(comps[0].x_new, 0.12);
    EXPECT_EQ(comps[0].status, EntryStatus::New);
}

// A coordinate near the top of the range, scaled up, is written as the
// largest finite number, which the reader takes again.
TEST_F(FileWriter, PreviewBeyondTheRangeOfNumbersWritesTheLargestFiniteOne)
{
    write_file(path("ComponentDefinitions_Big.xml"),
              "<ComponentList><ComponentDefinition><Name>A</Name>"
              "<BodyScaling><X>1e308</X><Y>-1e308</Y></BodyScaling></ComponentDefinition></ComponentList>");
    ComponentList comps = parse_componentdef_file(spath("ComponentDefinitions_Big.xml"));
    ASSERT_EQ(comps.size(), 1u);
    HullList hulls;
    // Scales both lists by 2.0 into their new values; the hull list is empty but must be passed
    // because the call takes both lists, and 1e308 times 2.0 lies beyond the largest double.
    preview_entries(hulls, comps, 2.0, 2.0);

    ASSERT_EQ(save_files(hulls, comps, spath("out"), "\n").saved, 1);
    EXPECT_EQ(read_text(path("out/ComponentDefinitions_Big.xml")),
              "<?xml version='1.0' encoding='utf-8'?>\n<ComponentList><ComponentDefinition><Name>A</Name>"
              "<BodyScaling><X>1.7976931348623157e+308</X><Y>-1.7976931348623157e+308</Y></BodyScaling>"
              "</ComponentDefinition></ComponentList>");
    // Reading the written file back checks that the 17-digit text maps exactly onto plus and minus
    // numeric_limits<double>::max().
    const ComponentList again = parse_componentdef_file(spath("out/ComponentDefinitions_Big.xml"));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].x_orig, std::numeric_limits<double>::max());
    EXPECT_EQ(again[0].y_orig, -std::numeric_limits<double>::max());
}

// An entry without a new value is written as read, also after an earlier
// save wrote another value for it.
TEST_F(FileWriter, SavedValuesDoNotStickToTheDocument)
{
    write_file(path("ShipHulls_A.xml"), hull_file("A", 18));
    HullList hulls = parse_shiphull_file(spath("ShipHulls_A.xml"));
    ASSERT_EQ(hulls.size(), 1u);

    hulls[0].new_value = 3;
    ASSERT_EQ(save_files(hulls, {}, spath("first"), "\n").saved, 1);
    EXPECT_NE(read_text(path("first/ShipHulls_A.xml")).find("<DisplaySize>3</DisplaySize>"), std::string::npos);

    // Without a new value the writer falls back to the value read, 18; this only works if the
    // first save left the parsed element's text and `original` alone, as the two checks below
    // show.
    hulls[0].new_value.reset();
    ASSERT_EQ(save_files(hulls, {}, spath("second"), "\n").saved, 1);
    EXPECT_NE(read_text(path("second/ShipHulls_A.xml")).find("<DisplaySize>18</DisplaySize>"),
              std::string::npos);
    EXPECT_EQ(hulls[0].elem.text(), "18");
    EXPECT_EQ(hulls[0].original, 18);
}

TEST_F(FileWriter, CreatesMissingFoldersAndWritesEveryFileWithEntries)
{
    write_file(path("ShipHulls_A.xml"), hull_file("A", 10));
    write_file(path("ShipHulls_B.xml"), hull_file("B", 20));
    write_file(path("ComponentDefinitions_C.xml"),
              "<L><ComponentDefinition><BodyScaling><X>1</X></BodyScaling></ComponentDefinition></L>");
    HullList hulls = parse_shiphull_file(spath("ShipHulls_A.xml"));
    const HullList b = parse_shiphull_file(spath("ShipHulls_B.xml"));
    hulls.insert(hulls.end(), b.begin(), b.end());
    const ComponentList comps = parse_componentdef_file(spath("ComponentDefinitions_C.xml"));

    std::vector<std::string> progress;
    // The callback gets the 1-based number of the file being written, the count of files and the
    // source file name; "one/two" has two missing folder levels that the save must create.
    const SaveResult r = save_files(hulls, comps, spath("one/two"), "\n",
                                    [&](std::size_t n, std::size_t total, const std::string& source) {
                                        progress.push_back(writing_progress_text(n, total, source));
                                    });
    // Told once per written file, in writing order: ship hull files first.
    EXPECT_EQ(progress, (std::vector<std::string>{"Writing 1 of 3: ShipHulls_A.xml", "Writing 2 of 3: ShipHulls_B.xml",
                                                  "Writing 3 of 3: ComponentDefinitions_C.xml"}));
    EXPECT_FALSE(r.folder_failed);
    EXPECT_EQ(r.saved, 3);
    EXPECT_TRUE(r.failures.empty());
    // entryList sorts by name, so this order differs from the writing order checked above.
    EXPECT_EQ(QDir(path("one/two")).entryList(QDir::Files, QDir::Name),
              (QStringList{"ComponentDefinitions_C.xml", "ShipHulls_A.xml", "ShipHulls_B.xml"}));
    // With no new values the output is the XML declaration followed by the source text without its
    // final newline.
    EXPECT_EQ(read_text(path("one/two/ShipHulls_B.xml")),
              "<?xml version='1.0' encoding='utf-8'?>\n" +
                  hull_file("B", 20).substr(0, hull_file("B", 20).size() - 1));
}

TEST_F(FileWriter, TargetThatIsAFileWritesNothing)
{
    write_file(path("ShipHulls_A.xml"), hull_file("A", 10));
    const HullList hulls = parse_shiphull_file(spath("ShipHulls_A.xml"));
    write_file(path("target"), "not a folder");

    // Both the file itself and a folder below it fail at folder creation, before any file is
    // written.
    for (const QString& dst : {QStringLiteral("target"), QStringLiteral("target/below")}) {
        SCOPED_TRACE(dst.toStdString());
        const SaveResult r = save_files(hulls, {}, spath(dst), "\n");
        EXPECT_TRUE(r.folder_failed);
        // The path as the system writes it (with "\\" on Windows).
        EXPECT_NE(r.folder_error.find(QDir::toNativeSeparators(path("target")).toStdString()), std::string::npos)
            << r.folder_error;
        EXPECT_EQ(r.saved, 0);
        // A folder failure is reported through folder_failed and folder_error, apart from the
        // per-file failures list, which stays empty.
        EXPECT_TRUE(r.failures.empty());
    }
    EXPECT_EQ(read_text(path("target")), "not a folder");
}

TEST_F(FileWriter, OneFileFailsTheOthersAreWritten)
{
    HullList hulls;
    for (const char* name : {"ShipHulls_A.xml", "ShipHulls_B.xml", "ShipHulls_C.xml"}) {
        // Each hull is named after its file only to give the three files distinct content.
        write_file(path(name), hull_file(name, 10));
        const HullList one = parse_shiphull_file(spath(name));
        hulls.insert(hulls.end(), one.begin(), one.end());
    }
    ASSERT_EQ(hulls.size(), 3u);
    // A folder stands where B's output must go, so writing B fails while A and C are still
    // written; a failure reads "source name: reason".
    ASSERT_TRUE(QDir(tmp.path()).mkpath("out/ShipHulls_B.xml"));

    const SaveResult r = save_files(hulls, {}, spath("out"), "\n");
    EXPECT_EQ(r.saved, 2);
    EXPECT_EQ(r.failures, std::vector<std::string>{"ShipHulls_B.xml: A folder of that name is in the way."});
    EXPECT_TRUE(QFile::exists(path("out/ShipHulls_A.xml")));
    EXPECT_TRUE(QFile::exists(path("out/ShipHulls_C.xml")));
    EXPECT_TRUE(QDir(path("out/ShipHulls_B.xml")).exists());
}

TEST_F(FileWriter, SourceFolderAsTargetReplacesTheSourceFiles)
{
    // The source has its own XML declaration and a comment before the root element.
    write_file(path("ShipHulls_A.xml"), "<?xml version=\"1.0\"?>\n<!-- c -->\n" + hull_file("A", 12));
    HullList hulls = parse_shiphull_file(spath("ShipHulls_A.xml"));
    ASSERT_EQ(hulls.size(), 1u);
    hulls[0].new_value = 2;

    const SaveResult r = save_files(hulls, {}, tmp.path().toStdString(), "\n");
    EXPECT_EQ(r.saved, 1);
    const std::string written = read_text(path("ShipHulls_A.xml"));
    // The written file starts with the writer's declaration followed directly by <HullList>, so
    // the source's declaration and the comment before the root are not written.
    EXPECT_EQ(written.rfind("<?xml version='1.0' encoding='utf-8'?>\n<HullList>", 0), 0u);
    EXPECT_NE(written.find("<DisplaySize>2</DisplaySize>"), std::string::npos);
    // No temporary file stays behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ShipHulls_A.xml"});
    // Read again, the new file gives the new value.
    EXPECT_EQ(parse_shiphull_file(spath("ShipHulls_A.xml"))[0].original, 2);
}

TEST_F(FileWriter, GroupsFollowFirstOccurrence)
{
    // Entries of one file that do not stand together still make one file.
    write_file(path("ShipHulls_A.xml"), hull_file("A", 10));
    write_file(path("ShipHulls_B.xml"), hull_file("B", 20));
    const HullList a = parse_shiphull_file(spath("ShipHulls_A.xml"));
    const HullList b = parse_shiphull_file(spath("ShipHulls_B.xml"));
    // A's entry stands at positions 0 and 2 with B's between them; grouping by source file must
    // still give two files, not three.
    HullList hulls{a[0], b[0], a[0]};
    hulls[2].new_value = 7;  // the later entry of A still counts
    const SaveResult r = save_files(hulls, {}, spath("out"), "\n");
    EXPECT_EQ(r.saved, 2);
    EXPECT_NE(read_text(path("out/ShipHulls_A.xml")).find("<DisplaySize>7</DisplaySize>"), std::string::npos);
}

TEST_F(FileWriter, RelativeTargetIsTakenFromTheWorkingFolder)
{
    write_file(path("ShipHulls_A.xml"), hull_file("A", 10));
    const HullList hulls = parse_shiphull_file(spath("ShipHulls_A.xml"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    // A relative target is resolved against the current working folder, here the temporary folder.
    const SaveResult r = save_files(hulls, {}, "rel/out", "\n");
    // Restored right after the save, before any check, so that later tests do not run inside a
    // folder that the fixture deletes.
    QDir::setCurrent(before);
    EXPECT_EQ(r.saved, 1);
    EXPECT_TRUE(QFile::exists(path("rel/out/ShipHulls_A.xml")));
}

#ifndef _WIN32
// Memory that runs out during a save stops it: the files already in the
// target folder keep their old content, no temporary file is left, the
// folder's save lock is released, and the program goes on. With room
// enough the same save writes both files. Each bound is tried in a fresh
// process of the test program (see run_test_alone).
TEST_F(FileWriter, MemoryThatRunsOutStopsTheSaveAndLeavesEveryFileAsItWas)
{
    // Sanitizer builds reserve address space beyond any bound the test could set, so the test
    // cannot run there.
    if (!tolvex::test::ADDRESS_SPACE_CAN_BE_BOUND)
        GTEST_SKIP() << "the sanitizers reserve more address space than any bound";
    // child_role() gives a value only inside the process started by run_test_alone; that child
    // does the save and reports a line through end_child, which the parent receives as the return
    // value of run_test_alone.
    if (const char* role = tolvex::test::child_role()) {
        // "{MiB}|{source folder}|{target folder}"
        const std::string r(role);
        // For "4|/a/src|/a/dst", bar is the second '|', src is the text between the two bars and
        // dst is the text after the second one.
        const std::size_t bar = r.find('|', r.find('|') + 1);
        const std::string src = r.substr(r.find('|') + 1, bar - r.find('|') - 1);
        const std::string dst = r.substr(bar + 1);
        // Reading and the 0.5 preview happen before the bound is set, so only the save runs under
        // it; 0.5 turns A's 60 into the 30 checked at the end.
        AnalysisResult read = read_data_files(*find_data_files(src));
        preview_entries(read.hulls, read.comps, 0.5, 0.5);
        // std::stoull reads the leading digits and stops at the first '|', so "4|..." gives 4, and
        // 4 << 20 is 4,194,304 bytes.
        if (!tolvex::test::limit_address_space(std::stoull(r) << 20))
            tolvex::test::end_child("no bound");
        const SaveResult result = save_files(read.hulls, read.comps, dst);
        FolderWriter again(dst);
        // A zero timeout takes the lock only if the save released it, even though the save stopped
        // early.
        const bool unlocked = again.lock(std::chrono::milliseconds(0)) == FolderWriter::LockResult::Taken;
        tolvex::test::end_child(std::to_string(result.saved) + " saved|" + result.stopped + "|" +
                                (unlocked ? "lock free" : "lock held"));
    }
    ASSERT_TRUE(QDir(tmp.path()).mkpath("src") && QDir(tmp.path()).mkpath("dst"));
    write_file(path("src/ShipHulls_A.xml"), hull_file("A", 60));
    std::string large = "<L>";
    // 187,500 hulls of 63 characters each make about 11.8 million bytes, enough that the 4 MiB run
    // stops, as the first expectation checks.
    for (int i = 0; i < 187'500; ++i)
        large += "<ShipHull><Name>N</Name><DisplaySize>7</DisplaySize></ShipHull>";
    write_file(path("src/ShipHulls_B.xml"), large + "</L>");
    // The target files hold text no save could produce, so any file the save touched would show.
    write_file(path("dst/ShipHulls_A.xml"), "old A");
    write_file(path("dst/ShipHulls_B.xml"), "old B");
    const std::string role = "|" + spath("src") + "|" + spath("dst");

    const std::optional<std::string> stopped =
        tolvex::test::run_test_alone("FileWriter.MemoryThatRunsOutStopsTheSaveAndLeavesEveryFileAsItWas", "4" + role);
    ASSERT_TRUE(stopped.has_value()) << "the save ended the program";
    // Not even the small file A is written: the save stops as a whole, and `stopped` carries
    // SAVE_STOPPED, which stays empty in the run with room enough.
    EXPECT_EQ(*stopped, std::string("0 saved|") + SAVE_STOPPED + "|lock free");
    EXPECT_TRUE(read_text(path("dst/ShipHulls_A.xml")) == "old A");
    EXPECT_TRUE(read_text(path("dst/ShipHulls_B.xml")) == "old B");
    // Nothing beyond the two old files is left in the target folder, including hidden temporary
    // files.
    EXPECT_EQ(QDir(path("dst")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"ShipHulls_A.xml", "ShipHulls_B.xml"}));

    const std::optional<std::string> saved =
        tolvex::test::run_test_alone("FileWriter.MemoryThatRunsOutStopsTheSaveAndLeavesEveryFileAsItWas", "1024" + role);
    ASSERT_TRUE(saved.has_value());
    // With a 1024 MiB bound the same save writes both files, so the failure in the first run comes
    // from the bound.
    EXPECT_EQ(*saved, "2 saved||lock free");
    EXPECT_NE(read_text(path("dst/ShipHulls_A.xml")).find("<DisplaySize>30</DisplaySize>"), std::string::npos);
}
#endif // _WIN32
