// The command line's apply, end to end: the real program runs as a child
// process, without a display, on temporary folders.

#include "tests/app/apply_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

// A mismatched end tag in line 3, column 3.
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

    QTemporaryDir tmp;
};

TEST_F(ApplyCommandTest, WritesEveryFileWithPreviewValuesAndSummarises)
{
    const ApplyRun run = run_apply({"--src", src(), "--dst", dst(), "--hull-factor", "1/4", "--comp-factor", "0,5"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");  // not a terminal: no progress
    EXPECT_EQ(run.out, QString("2 file(s) written, 1 hulls and 1 components changed, no conflicts → %1\n").arg(dst()));
    EXPECT_EQ(read_file(dst("ShipHulls_A.xml")),
              "<?xml version='1.0' encoding='utf-8'?>\n<ShipHullList>\n  <ShipHull>\n    <Name>Corvette</Name>\n"
              "    <DisplaySize>9</DisplaySize>\n  </ShipHull>\n  <ShipHull>\n    <Name>Probe</Name>\n"
              "    <DisplaySize>1</DisplaySize>\n  </ShipHull>\n</ShipHullList>");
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

TEST_F(ApplyCommandTest, FileThatCannotBeWrittenGivesStatusOneAndTheOthersAreWritten)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("out/ShipHulls_A.xml"));
    const ApplyRun run = run_apply({"--src", src(), "--dst", dst()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ShipHulls_A.xml: A folder of that name is in the way.\n");
    EXPECT_TRUE(run.out.startsWith("1 file(s) written, 1 failed, ")) << run.out.toStdString();
    EXPECT_TRUE(QFileInfo(dst("ComponentDefinitions_W.xml")).isFile());
}

// Each bad input: status 2, one line that says what is wrong, nothing written.
TEST_F(ApplyCommandTest, BadInputGivesStatusTwoAndWritesNothing)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("empty"));
    write_file(tmp.filePath("a_file"), "x");
    const QString empty = tmp.filePath("empty");
    const QString missing = tmp.filePath("missing");
    const QString blocked = tmp.filePath("a_file/out");
    struct Case {
        QStringList args;
        QString first_line;
    };
    const Case cases[] = {
        {{"--src", missing, "--dst", dst()}, "No such source folder: " + missing},
        {{"--dst", dst()}, "No source folder given: use --src DIR."},
        {{"--src", src()}, "No target folder given: use --dst DIR."},
        {{"--src", empty, "--dst", dst()}, "No ShipHulls*.xml or ComponentDefinitions*.xml files in " + empty},
        {{"--src", src(), "--dst", dst(), "--hull-factor", "1/0"}, "Factor for 'ShipHulls' is invalid: 1/0"},
        {{"--src", src(), "--dst", dst(), "--comp-factor", " abc "}, "Factor for 'Weapons' is invalid: abc"},
        {{"--src", src(), "--dst", dst(), "--comp-factor", "Custom value"},
         "Factor for 'Weapons' is invalid: Custom value"},
        {{"--src", src(), "--dst", blocked}, "Cannot create the folder " + blocked + ": " + tmp.filePath("a_file")
                                                 + " is a file."},
        {{"--src", src(), "--dst", dst(), "--conflicts", "maybe"},
         "Invalid value for --conflicts: maybe (use keep, recalculate or stop)."},
        {{"--src", src(), "--dst", dst(), "--colour"}, "Unknown option 'colour'."},
        {{"--src", src(), "--dst", dst(), "extra"}, "Unexpected argument: extra"},
        {{"--src"}, "Missing value after '--src'."},
    };
    for (const Case& c : cases) {
        const ApplyRun run = run_apply(c.args);
        EXPECT_EQ(run.status, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err.section('\n', 0, 0), c.first_line);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(QFileInfo::exists(dst()));
        EXPECT_FALSE(QFileInfo::exists(blocked));
    }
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
                               "--dry-run", "--save-settings"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const ApplyRun version = run_apply({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("tolvex-mod-tool ")) << version.out.toStdString();
}

} // namespace
} // namespace tolvex::test
