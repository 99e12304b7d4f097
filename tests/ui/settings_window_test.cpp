// The settings file in the window: save, the silent load at start, the load
// from the File menu, reset, and the values that an analysis brings back.

#include "ui/main_window.h"
#include "ui/conflict_dialog.h"
#include "ui/entry_table_model.h"
#include "ui/theme.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/window_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <system_error>

#include <sys/stat.h>

namespace tolvex::test {
namespace {

using namespace theme;

// Drives the main window through its settings-file commands with fake dialogs and checks what each
// leaves behind: the six fields, the entries' status and values, the status line and its colour,
// the boxes shown and the files on disk. make_window gives a fresh FakeDialogs to the window and
// keeps a raw pointer for queuing answers and reading recorded calls. A second make_window
// replaces the first on the same settings path, which is how a restart and its silent load are
// played. Entry edits index into analysed data, so analyse runs before them. Saves that must fail
// run in a forked child, so file size limits and dropped root rights stay out of the test process.
std::string hull_file(std::initializer_list<int> sizes)
{
    std::string text = "<ShipHullList>\n";
    // For sizes {36, 3} this appends Ship 36 and then Ship 3; that order gives them the entry
    // indexes 0 and 1 the tests rely on.
    for (int size : sizes)
        text += "  <ShipHull><Name>Ship " + std::to_string(size) + "</Name><DisplaySize>" + std::to_string(size) +
                "</DisplaySize></ShipHull>\n";
    return text + "</ShipHullList>\n";
}

// Two hull files holding 36 and 3, and 120, make 3 entries, and the component file makes 2. The
// tests compare against this text to show that a failed command left the status line as the
// analysis set it.
const char* const ANALYSIS_STATUS =
    "Analysis: 2 ShipHull files (3 entries)  ·  1 ComponentDef files (2 entries)";

// Fills kind, title and text as a message box records them and leaves the three remaining members
// empty, for comparison with recorded boxes.
DialogCall box(const char* kind, const QString& title, const QString& text)
{
    return {QString::fromLatin1(kind), title, text, {}, {}, {}};
}

// Every entry of `folder` with its bytes (empty for a folder).
QMap<QString, QByteArray> contents(const QDir& folder)
{
    QMap<QString, QByteArray> out;
    // Hidden entries are listed too, so a temporary file left beside the settings file makes this
    // map differ from the one taken before the save.
    for (const QFileInfo& info : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        out.insert(info.fileName(), info.isDir() ? QByteArray() : read_file(info.filePath()));
    return out;
}

// The boxes a command showed and the status line it left, as text: what a
// child process that ran the command hands back.
std::string shown_by(const FakeDialogs& dialogs, const TolvexModTool& w)
{
    std::string out;
    // The result is plain text so that run_in_child can hand it back from the child: one line per
    // box, as kind, quoted title and text, with the status line last.
    for (const DialogCall& c : dialogs.calls)
        out += (c.kind + " \"" + c.title + "\": " + c.text + "\n").toStdString();
    return out + "status: " + w.status_text().toStdString();
}

} // namespace

// A source folder with ship hulls 36 and 3 (ShipHulls_A.xml, indexes 0 and 1)
// and 120 (ShipHulls_B.xml, index 2), and the components Laser (id 12, X 0.75,
// Y 1.0) and Rack (id 13, X 2.25, no Y).
class SettingsWindowTest : public ::testing::Test {
protected:
    // Writes the source folder the class comment describes and puts cfg in a separate temporary
    // folder, so no settings file ever lands among the source files.
    void SetUp() override
    {
        prepare_test_app();
        // A fatal failure in SetUp skips the test body.
        ASSERT_TRUE(src.isValid() && cfg_dir.isValid());
        write_file(src.filePath("ShipHulls_A.xml"), hull_file({36, 3}));
        write_file(src.filePath("ShipHulls_B.xml"), hull_file({120}));
        write_file(src.filePath("ComponentDefinitions_W.xml"), TWO_COMPONENTS);
        // Tests that need another settings path overwrite cfg before calling make_window.
        cfg = cfg_dir.filePath(QStringLiteral("tolvex_mod_config.json"));
    }

    // Deletes a conflict dialog that the window still reports before the window member itself is
    // destroyed.
    void TearDown() override
    {
        if (window && window->conflict_dialog())
            delete window->conflict_dialog();
    }

    // Each call builds a new window on the current cfg and destroys the old one. The pointer in
    // dialogs is valid only while this window lives.
    TolvexModTool& make_window()
    {
        auto fake = std::make_unique<FakeDialogs>();
        // The raw pointer is taken before the move, because after std::move the unique_ptr is
        // empty.
        dialogs = fake.get();
        window = std::make_unique<TolvexModTool>(std::move(fake), cfg);
        return *window;
    }

    // Works on the current window only. The ASSERT returns from this helper alone, so the calling
    // test carries on after a failure here.
    void analyse()
    {
        window->set_setting(SettingField::SrcPath, src.path());
        window->_analyse();
        ASSERT_EQ(window->status_text(), QString::fromUtf8(ANALYSIS_STATUS));
    }

    // Reads the cell as the table formats it, by column name. This is why values are compared as
    // text such as "20" or "1.0".
    QString hull_cell(int row, const char* column) { return cell(hull_tab(*window).model(), row, column); }
    QString comp_cell(int row, const char* column) { return cell(comp_tab(*window).model(), row, column); }

    QTemporaryDir src;
    QTemporaryDir cfg_dir;
    QString cfg;
    FakeDialogs* dialogs = nullptr;
    // Declared last, so it is destroyed before the temporary folders are removed.
    std::unique_ptr<TolvexModTool> window;
};

TEST_F(SettingsWindowTest, SavedFieldsAndValuesComeBackAtStartAndAfterTheNextAnalysis)
{
    TolvexModTool& w = make_window();
    analyse();
    // manual is set to show that it is not restored: after the restart and the next analysis the
    // value 6 comes back with manual false.
    edit_hull(w.session(), 0, [](HullEntry& e) { e.new_value = 6; e.manual = true; });
    edit_hull(w.session(), 2, [](HullEntry& e) { e.new_value = 20; });
    edit_comp(w.session(), 0, [](ComponentEntry& e) { e.x_new = 0.1; e.y_new = 1.0; });
    edit_comp(w.session(), 1, [](ComponentEntry& e) { e.x_new = 0.45; });
    // A path with non-ASCII letters and a trailing backslash must come back unchanged.
    w.set_setting(SettingField::DstPath, QStringLiteral("C:\\Ziel – Müller\\"));
    w.set_setting(SettingField::HullFrac, QStringLiteral("Custom value"));
    // The spaces stay, because the custom field is saved and loaded exactly as typed.
    w.set_setting(SettingField::HullCustom, QStringLiteral(" 0.25 "));
    w.set_setting(SettingField::CompFrac, QStringLiteral("1/8"));

    w._save_config();
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_EQ(w.status_text(), QStringLiteral("Config saved: ") + QDir::toNativeSeparators(cfg));
    EXPECT_EQ(w.status_color(), QLatin1String(ACCENT2));
    EXPECT_EQ(w.session().hull_data()[0].status, EntryStatus::New);  // saving changes no entry
    EXPECT_TRUE(w.session().hull_data()[0].manual);

    // Next start: the six fields come back, the entries do not.
    TolvexModTool& again = make_window();
    // SrcPath was set by analyse() in the first window and saved with the other fields.
    EXPECT_EQ(again.setting(SettingField::SrcPath), src.path());
    EXPECT_EQ(again.setting(SettingField::DstPath), QStringLiteral("C:\\Ziel – Müller\\"));
    EXPECT_EQ(again.setting(SettingField::HullFrac), QStringLiteral("Custom value"));
    EXPECT_EQ(again.setting(SettingField::HullCustom), QStringLiteral(" 0.25 "));
    EXPECT_EQ(again.setting(SettingField::CompFrac), QStringLiteral("1/8"));
    // CompCustom was never set, so it reads back empty.
    EXPECT_EQ(again.setting(SettingField::CompCustom), QString());
    EXPECT_EQ(again.status_text(), QStringLiteral("Config loaded: ") + QDir::toNativeSeparators(cfg));
    // The silent load at start uses TEXT_DIM, the menu load ACCENT and the save ACCENT2.
    EXPECT_EQ(again.status_color(), QLatin1String(TEXT_DIM));
    // No entries exist before an analysis; the saved overrides are matched only when the next
    // analysis runs.
    EXPECT_TRUE(again.session().hull_data().empty());

    // analyse() works on the fixture's current window, which is again.
    analyse();
    EXPECT_FALSE(again.conflict_dialog());
    EXPECT_TRUE(dialogs->calls.isEmpty());
    // Hull 0's saved original still matches the file, so it comes back Normal with 6 and raises no
    // conflict dialog.
    EXPECT_EQ(again.session().hull_data()[0].status, EntryStatus::Normal);
    EXPECT_EQ(again.session().hull_data()[0].new_value, 6);
    EXPECT_FALSE(again.session().hull_data()[0].manual);
    // Hull 1 had no new value at the save and stays New.
    EXPECT_EQ(again.session().hull_data()[1].status, EntryStatus::New);
    EXPECT_EQ(again.session().hull_data()[2].status, EntryStatus::Normal);
    EXPECT_EQ(hull_cell(2, "neu"), QStringLiteral("20"));
    EXPECT_EQ(again.session().comp_data()[0].status, EntryStatus::Normal);
    EXPECT_EQ(comp_cell(0, "x_neu"), QStringLiteral("0.1"));
    EXPECT_EQ(comp_cell(0, "y_neu"), QStringLiteral("1.0"));
    EXPECT_EQ(again.session().comp_data()[1].status, EntryStatus::Normal);
    EXPECT_EQ(again.session().comp_data()[1].x_new, 0.45);
    // Rack was never given a Y, so its y_new stays empty after the reload.
    EXPECT_FALSE(again.session().comp_data()[1].y_new);
}

TEST_F(SettingsWindowTest, CtrlSSavesWhileATextFieldHasTheFocus)
{
    TolvexModTool& w = make_window();
    w.show();
    w.activateWindow();
    // Key events are only delivered once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The focus sits in a text field to show that Ctrl+S reaches the window's save and is not
    // taken as typing.
    text_field(w, "dstField")->setFocus();
    QTest::keyClick(text_field(w, "dstField"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(cfg));
    EXPECT_EQ(w.setting(SettingField::DstPath), QString());  // the key typed nothing
    EXPECT_EQ(w.status_text(), QStringLiteral("Config saved: ") + QDir::toNativeSeparators(cfg));
}

// An installed program keeps its settings file in the per-user folder,
// which the first save creates.
TEST_F(SettingsWindowTest, TheFirstSaveCreatesTheFolderOfTheSettingsFile)
{
    // None of the folders below cfg_dir exist yet; cfg is changed before make_window so the window
    // uses this path.
    cfg = cfg_dir.filePath(QStringLiteral("home/.config/tolvex-mod-tool/tolvex_mod_config.json"));
    TolvexModTool& w = make_window();
    w.set_setting(SettingField::SrcPath, src.path());
    w._save_config();
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_EQ(w.status_text(), QStringLiteral("Config saved: ") + QDir::toNativeSeparators(cfg));
    // A new window on the same path reads the value back, which shows that the file landed in the
    // created folder.
    EXPECT_EQ(make_window().setting(SettingField::SrcPath), src.path());
}

#ifndef _WIN32  // the save runs in a forked child: POSIX only
// A settings file that cannot be written: the error box with the system's
// reason; the status line as it was; an old file kept byte for byte, with no
// temporary file beside it. The save runs in a child process, which can
// have a file size limit or run without root rights.
TEST_F(SettingsWindowTest, AFailedSaveShowsTheReasonAndKeepsStatusAndFile)
{
    const QByteArray old_text = "{\"src_path\": \"old\"}";
    struct Case {
        const char* what;
        const char* path;  // the settings file, in a fresh folder
        std::function<void(QDir& folder)> prepare;
        ChildSetup setup;
        std::string reason;
    };
    ChildSetup full;
    // A write that passes 16 bytes fails with EFBIG, the reason this case expects.
    full.max_file_size = 16;
    ChildSetup no_root;
    // Root ignores the 0555 mode, so the EACCES case needs a child without root rights.
    no_root.drop_root = true;
    const auto old_file = [&](QDir& folder) { write_file(folder.filePath(CONFIG_FILE_NAME), old_text); };
    const Case cases[] = {
        {"a folder in the way", CONFIG_FILE_NAME, [](QDir& folder) { ASSERT_TRUE(folder.mkdir(CONFIG_FILE_NAME)); },
         {}, "A folder of that name is in the way."},
        {"a path below a file", "file/tolvex_mod_config.json",
         [](QDir& folder) { write_file(folder.filePath("file"), "a file"); }, {},
         std::generic_category().message(ENOTDIR)},
        {"a full device", CONFIG_FILE_NAME, old_file, full, std::generic_category().message(EFBIG)},
        {"a folder without write permission, for a user without root rights", CONFIG_FILE_NAME,
         [&](QDir& folder) {
             old_file(folder);
             // The file itself stays writable at 0666, so the expected EACCES can come only from
             // the folder's 0555, which forbids creating entries in it.
             ASSERT_EQ(chmod(QFile::encodeName(folder.filePath(CONFIG_FILE_NAME)).constData(), 0666), 0);
             ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
         },
         no_root, std::generic_category().message(EACCES)},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Only cases that drop root are skipped when the folder cannot be reached by other users.
        // The other cases still run, and the reasons are reported together after the loop.
        if (const std::string why = unreachable_for_others(QFile::encodeName(dir.path()).toStdString());
            c.setup.drop_root && !why.empty()) {
            skipped += std::string(c.what) + ": " + why + "; ";
            continue;
        }
        QDir folder(dir.path());
        // The folder is prepared before the snapshot, so the snapshot holds the old file or the
        // blocking entry.
        c.prepare(folder);
        const QMap<QString, QByteArray> before = contents(folder);
        // For "a path below a file" the path runs through a regular file, which gives ENOTDIR.
        cfg = dir.filePath(QString::fromUtf8(c.path));
        TolvexModTool& w = make_window();
        analyse();
        // The analysis and an edit give the save data to write and set the status line that must
        // survive the failure.
        edit_hull(w.session(), 0, [](HullEntry& e) { e.new_value = 6; });

        // The save and its dialogs happen in the child's memory; only the text from shown_by comes
        // back, and the test asserts that some came.
        const std::optional<std::string> shown = run_in_child(
            [&] {
                w._save_config();
                return shown_by(*dialogs, w);
            },
            c.setup);
        // Restores write permission before any assertion can return early, so QTemporaryDir can
        // still remove the folder.
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
        ASSERT_TRUE(shown.has_value());
        // The box names the file.
        EXPECT_EQ(*shown, "error \"Error\": Config could not be saved:\n" + QDir::toNativeSeparators(cfg).toStdString()
                              + ": " + c.reason + "\nstatus: " + ANALYSIS_STATUS);
        // Equal maps mean no entry was changed, added or removed, including temporary files.
        EXPECT_EQ(contents(folder), before);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "not run: " << skipped;
}
#endif

TEST_F(SettingsWindowTest, DamagedSettingsFilesAreIgnoredSilentlyAndReportedByTheMenuLoad)
{
    struct Case {
        std::string text;
        QString silent_src;  // src_path after the silent load
        QString error;       // the menu load's reason, after an analysis
    };
    // In the first three cases the document is not a usable object and src_path stays empty. In
    // the last three the silent load keeps the valid src_path despite the faulty member.
    const Case cases[] = {
        {"not json", "", "Not a JSON document: Invalid value. (at byte 1)"},
        {"[\"src_path\"]", "", "The document is not a JSON object."},
        {std::string(100000, '['), "", "Not a JSON document: Invalid value. (at byte 100000)"},
        {R"({"src_path": "a", "dst_path": 7})", "a", "\"dst_path\" is not a text."},
        {R"({"src_path": "b", "hull_overrides": [1]})", "b", "\"hull_overrides\" is not an object."},
        {R"({"src_path": "c", "comp_overrides": {"ComponentDefinitions_W.xml::13::1": 5}})", "c",
         "Override \"ComponentDefinitions_W.xml::13::1\" is not an object."},
    };
    for (const Case& c : cases) {
        // Only the first 60 characters go into the trace, so the 100000-bracket case does not
        // flood the output.
        SCOPED_TRACE(c.text.substr(0, 60));
        // The same cfg file is overwritten each round, and make_window replaces the window so the
        // silent load reads it again.
        write_file(cfg, c.text);
        TolvexModTool& w = make_window();
        EXPECT_TRUE(dialogs->calls.isEmpty());
        EXPECT_EQ(w.setting(SettingField::SrcPath), c.silent_src);

        // The analysis ignores the file's faults too.
        analyse();
        EXPECT_TRUE(dialogs->calls.isEmpty());
        // Three rows come from the three hulls in SetUp, so the faulty overrides added nothing.
        EXPECT_EQ(hull_tab(w).model()->rowCount(), 3);
        for (const HullEntry& e : w.session().hull_data())
            EXPECT_EQ(e.status, EntryStatus::New);

        dialogs->file_answers = {cfg};
        w._load_config();
        // The first call is the file chooser answering with cfg; the second is the error box.
        ASSERT_EQ(dialogs->calls.size(), 2);
        EXPECT_EQ(dialogs->calls[1], box("error", "Error", QStringLiteral("Config could not be loaded:\n") + c.error));
        // The failed menu load leaves the analysis status line.
        EXPECT_EQ(w.status_text(), QString::fromUtf8(ANALYSIS_STATUS));
    }
}

TEST_F(SettingsWindowTest, MenuLoadBeforeAnyAnalysisChangesOnlyTheSixFields)
{
    TolvexModTool& w = make_window();
    const QString other = cfg_dir.filePath(QStringLiteral("other.json"));
    // The hull override is ignored because no analysis has produced entries to match.
    write_file(other, R"({"src_path": "S", "hull_custom": "0.5",
                          "hull_overrides": {"ShipHulls_A.xml::0": {"original": 1, "new_value": 1}}})");
    dialogs->file_answers = {other};
    w._load_config();

    ASSERT_EQ(dialogs->calls.size(), 1);
    const DialogCall& chooser = dialogs->calls[0];
    EXPECT_EQ(chooser.kind, QStringLiteral("open_file"));
    EXPECT_EQ(chooser.title, QStringLiteral("Load config"));
    ASSERT_EQ(chooser.filters.size(), 2);
    EXPECT_EQ(chooser.filters[0].name, QStringLiteral("JSON"));
    EXPECT_EQ(chooser.filters[0].pattern, QStringLiteral("*.json"));
    EXPECT_EQ(chooser.filters[1].name, QStringLiteral("Alle"));
    EXPECT_EQ(chooser.filters[1].pattern, QStringLiteral("*.*"));
    EXPECT_EQ(chooser.default_ext, QStringLiteral(".json"));
    // The chooser starts in the folder of the settings file.
    EXPECT_EQ(chooser.start_dir, cfg_dir.path());

    EXPECT_EQ(w.setting(SettingField::SrcPath), QStringLiteral("S"));
    EXPECT_EQ(w.setting(SettingField::HullCustom), QStringLiteral("0.5"));
    // HullFrac is missing from the document and reads as 1/6, the value a reset also restores.
    EXPECT_EQ(w.setting(SettingField::HullFrac), QStringLiteral("1/6"));
    EXPECT_TRUE(w.session().hull_data().empty());
    EXPECT_FALSE(w.conflict_dialog());
    EXPECT_EQ(w.status_text(), QStringLiteral("Config loaded: ") + QDir::toNativeSeparators(other));
    EXPECT_EQ(w.status_color(), QLatin1String(ACCENT));
    // Loading another file only reads it; cfg was never written.
    EXPECT_FALSE(QFile::exists(cfg));  // the chosen file does not replace the settings file

    // A cancelled chooser changes nothing, not even the status line.
    dialogs->calls.clear();
    w.set_setting(SettingField::SrcPath, QStringLiteral("kept"));
    w._status(QStringLiteral("before"));
    w._load_config();
    // The one call expected is the chooser itself.
    EXPECT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(w.setting(SettingField::SrcPath), QStringLiteral("kept"));
    EXPECT_EQ(w.status_text(), QStringLiteral("before"));
}

TEST_F(SettingsWindowTest, MenuLoadMatchesLoadedEntriesAndStopsAtAMalformedRecord)
{
    TolvexModTool& w = make_window();
    analyse();
    edit_hull(w.session(), 1, [](HullEntry& e) { e.new_value = 9; e.manual = true; });  // typed by hand
    edit_hull(w.session(), 2, [](HullEntry& e) { e.new_value = 8; e.manual = true; });

    const QString doc = cfg_dir.filePath(QStringLiteral("doc.json"));
    // Both originals, 36 and 120, match the files, so their values apply without a conflict. Hull
    // 1 is not in the document and keeps its typed 9.
    write_file(doc, R"({"hull_overrides": {"ShipHulls_A.xml::0": {"original": 36, "new_value": 5},
                                          "ShipHulls_B.xml::2": {"original": 120, "new_value": 18}}})");
    dialogs->file_answers = {doc};
    w._load_config();
    // Only the chooser was shown: no conflict box and no error.
    EXPECT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(hull_cell(0, "neu"), QStringLiteral("5"));
    EXPECT_EQ(w.session().hull_data()[1].status, EntryStatus::New);
    EXPECT_EQ(hull_cell(1, "neu"), QStringLiteral("9"));
    EXPECT_TRUE(w.session().hull_data()[1].manual);
    EXPECT_EQ(w.session().hull_data()[2].new_value, 18);  // the document's value replaces the typed one
    EXPECT_FALSE(w.session().hull_data()[2].manual);
    EXPECT_EQ(w.status_text(), QStringLiteral("Config loaded: ") + QDir::toNativeSeparators(doc));

    // A record without "new_value" after two good ones.
    write_file(doc, R"({"hull_overrides": {"ShipHulls_A.xml::0": {"original": 36, "new_value": 4},
                                          "ShipHulls_A.xml::1": {"original": 3, "new_value": 1},
                                          "ShipHulls_B.xml::2": {"original": 120}}})");
    dialogs->calls.clear();
    dialogs->file_answers = {doc};
    // The status is set by hand to show that the failed load leaves it alone.
    w._status(QStringLiteral("before"));
    w._load_config();
    EXPECT_EQ(dialogs->calls.last(),
              box("error", "Error",
                  "Config could not be loaded:\nOverride \"ShipHulls_B.xml::2\" has no field \"new_value\"."));
    EXPECT_EQ(hull_cell(0, "neu"), QStringLiteral("4"));  // redrawn
    // The records before the malformed one stay applied: hull 0 gets 4, and hull 1 gets 1 and
    // turns Normal.
    EXPECT_EQ(w.session().hull_data()[1].status, EntryStatus::Normal);
    EXPECT_EQ(w.session().hull_data()[1].new_value, 1);
    EXPECT_EQ(w.session().hull_data()[2].new_value, 18);  // untouched
    EXPECT_FALSE(w.conflict_dialog());
    EXPECT_EQ(w.status_text(), QStringLiteral("before"));
}

TEST_F(SettingsWindowTest, ResetAsksThenClearsFieldsDeletesTheFileAndMarksEveryEntryNew)
{
    TolvexModTool& w = make_window();
    analyse();
    edit_hull(w.session(), 0, [](HullEntry& e) { e.new_value = 6; });
    // The saved file holds hull 0 with 6, which the later analysis brings back as Normal.
    w._save_config();
    // Changed after the save, so the "No" answer must keep even an unsaved field.
    w.set_setting(SettingField::HullFrac, QStringLiteral("1/2"));

    // "No" changes nothing.
    dialogs->calls.clear();
    // No yes/no answer is queued, so the question is answered No.
    w._reset_config();
    EXPECT_EQ(dialogs->calls, (QList<DialogCall>{box("question", "Reset config", "Reset all saved values?")}));
    EXPECT_TRUE(QFile::exists(cfg));
    EXPECT_EQ(w.setting(SettingField::HullFrac), QStringLiteral("1/2"));

    analyse();  // hull 0 back as "normal" with 6
    ASSERT_EQ(w.session().hull_data()[0].status, EntryStatus::Normal);
    // The second round starts with the file already gone; a reset then still succeeds without an
    // error box.
    for (int round = 0; round < 2; ++round) {  // with the file, then without one
        dialogs->yes_no_answers = {true};
        w._reset_config();
        EXPECT_FALSE(QFile::exists(cfg));
        EXPECT_EQ(w.setting(SettingField::SrcPath), QString());
        EXPECT_EQ(w.setting(SettingField::HullFrac), QStringLiteral("1/6"));
        EXPECT_EQ(w.session().hull_data()[0].status, EntryStatus::New);
        EXPECT_EQ(w.session().hull_data()[0].new_value, 6);  // values stay
        EXPECT_EQ(hull_cell(0, "status"), QStringLiteral("new"));
        EXPECT_EQ(w.status_text(), QStringLiteral("Config reset – all entries marked as 'new'."));
        EXPECT_EQ(w.status_color(), QLatin1String(WARN));
    }
    // One question answered No and two answered Yes make three calls.
    EXPECT_EQ(dialogs->calls.size(), 3);  // the three questions, no error
}

TEST_F(SettingsWindowTest, ResetThatCannotDeleteTheFileSaysSoAndLeavesTheEntries)
{
    // A folder with the settings file's name cannot be deleted as a file.
    ASSERT_TRUE(QDir(cfg_dir.path()).mkdir(QStringLiteral("tolvex_mod_config.json")));
    TolvexModTool& w = make_window();
    analyse();
    // Set to Normal by hand, so a reset that went through would show New.
    edit_hull(w.session(), 0, [](HullEntry& e) { e.status = EntryStatus::Normal; });
    w.set_setting(SettingField::SrcPath, QStringLiteral("x"));
    dialogs->yes_no_answers = {true};
    w._reset_config();
    ASSERT_EQ(dialogs->calls.size(), 2);
    EXPECT_EQ(dialogs->calls[1].kind, QStringLiteral("error"));
    EXPECT_TRUE(dialogs->calls[1].text.startsWith(QStringLiteral("Config could not be deleted:\n")));
    // The fields are cleared even though the deletion failed, while the entry statuses and the
    // status line stay as they were.
    EXPECT_EQ(w.setting(SettingField::SrcPath), QString());
    EXPECT_EQ(w.session().hull_data()[0].status, EntryStatus::Normal);
    EXPECT_EQ(w.status_text(), QString::fromUtf8(ANALYSIS_STATUS));
}

} // namespace tolvex::test
