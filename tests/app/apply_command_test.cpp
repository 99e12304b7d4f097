// The command line's apply, end to end: the real program runs as a child
// process, without a display, on temporary folders.

#include "tests/app/apply_runner.h"
#include "tests/core/child_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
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

// A mismatched end tag in line 3, column 3.
const char* const BROKEN = "<ShipHullList>\n  <ShipHull><DisplaySize>5</DisplaySize>\n  </Ship>\n</ShipHullList>\n";

// run_apply in a child process that goes on as user nobody when run as
// root, so that a folder without permissions cannot be listed; nothing when
// the child could not run.
std::optional<ApplyRun> run_apply_unprivileged(const QStringList& args)
{
    ChildSetup setup;
    setup.drop_root = true;
    setup.timeout_seconds = 120;
    const std::optional<std::string> out = run_in_child(
        [&] {
            const ApplyRun run = run_apply(args);
            const QByteArray stdout_bytes = run.out.toUtf8();
            return std::to_string(run.status) + ' ' + std::to_string(stdout_bytes.size()) + ' ' +
                   stdout_bytes.toStdString() + run.err.toStdString();
        },
        setup);
    if (!out)
        return std::nullopt;
    const std::size_t first = out->find(' ');
    const std::size_t second = out->find(' ', first + 1);
    const std::size_t out_size = std::stoul(out->substr(first + 1, second - first - 1));
    ApplyRun run;
    run.status = std::stoi(out->substr(0, first));
    run.out = QString::fromStdString(out->substr(second + 1, out_size));
    run.err = QString::fromStdString(out->substr(second + 1 + out_size));
    return run;
}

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
    // Reachable for everyone, the folder itself listable by no one but root.
    ASSERT_TRUE(QDir(tmp.path()).mkpath("locked"));
    const QString locked = tmp.filePath("locked");
    ASSERT_EQ(chmod(tmp.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(chmod(locked.toLocal8Bit().constData(), 0), 0);
    struct Case {
        QStringList args;
        QString first_line;
        bool unprivileged = false;
    };
    const Case cases[] = {
        {{"--src", missing, "--dst", dst()}, "No such source folder: " + missing},
        {{"--src", locked, "--dst", dst()},
         locked + ": " + QString::fromStdString(std::generic_category().message(EACCES)),
         true},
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
    bool skipped = false;
    for (const Case& c : cases) {
        const std::optional<ApplyRun> child = c.unprivileged ? run_apply_unprivileged(c.args) : run_apply(c.args);
        if (!child) {
            skipped = true;
            continue;
        }
        const ApplyRun& run = *child;
        EXPECT_EQ(run.status, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err.section('\n', 0, 0), c.first_line);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(QFileInfo::exists(dst()));
        EXPECT_FALSE(QFileInfo::exists(blocked));
    }
    if (skipped)
        GTEST_SKIP() << "no child process without root rights: the unlistable folder was not tried";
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
    EXPECT_TRUE(saved.contains("\"hull_frac\": \"1/4\",\n  \"hull_custom\": \"\",\n  \"comp_frac\": \"Custom value\",\n"
                               "  \"comp_custom\": \"0,3\","))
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
}

} // namespace
} // namespace tolvex::test
