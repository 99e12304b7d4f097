// What a desktop editor is expected to do besides its commands: folders
// dropped on the folder fields, "Open folder" after a save, and the title's
// mark of work that Ctrl+S has not kept.

#include "ui/main_window.h"
#include "ui/folder_drop.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_app.h"
#include "tests/support/window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

namespace tolvex::test {
namespace {

// A single hull is enough here; these tests only need an analysis that has files to save.
const char* const HULLS =
    "<ShipHullList>\n"
    "  <ShipHull><Name>Corvette</Name><DisplaySize>36</DisplaySize></ShipHull>\n"
    "</ShipHullList>\n";

class DesktopComfortsTest : public ::testing::Test {
protected:
    // The window is built but not shown. cfg does not exist yet, so the window starts from no
    // settings file.
    void SetUp() override
    {
        prepare_test_app();
        ASSERT_TRUE(src.isValid() && work.isValid());
        write_file(src.filePath("ShipHulls_A.xml"), HULLS);
        write_file(src.filePath("ComponentDefinitions_W.xml"), TWO_COMPONENTS);
        cfg = work.filePath(QStringLiteral("tolvex_mod_config.json"));
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TolvexModTool>(std::move(fake), cfg);
    }

    TolvexModTool& w() { return *window; }

    // Drags `urls` onto `field` and drops them there; whether the field
    // took the drag.
    static bool drop(QLineEdit* field, const QList<QUrl>& urls)
    {
        // An enter event goes first, as in a real drag. If it is refused, no drop is sent and the
        // field keeps its text.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &dropped);
        return dropped.isAccepted();
    }

    // The title as the window system shows it.
    QString shown_title()
    {
        // winId creates the native window so windowHandle() is not null, even though the window is
        // never shown.
        w().winId();
        return w().windowHandle()->title();
    }

    QTemporaryDir src;
    QTemporaryDir work;
    QString cfg;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TolvexModTool> window;
};

TEST_F(DesktopComfortsTest, AFolderOrAFileInItDroppedOnAFolderFieldFillsTheField)
{
    const QString folder = QDir(src.path()).absolutePath();
    const QString file = QDir(folder).filePath(QStringLiteral("ShipHulls_A.xml"));
    struct Case {
        QList<QUrl> urls;
        QString expected;  // empty: the drag is refused
    };
    // The cases: a folder; the same folder with a trailing slash, giving it without the slash; a
    // file, giving its folder; a web link before a file, where the file's folder is used; a web
    // link alone, refused; and no URLs, refused.
    const Case cases[] = {
        {{QUrl::fromLocalFile(folder)}, folder},
        {{QUrl::fromLocalFile(folder + QLatin1Char('/'))}, folder},
        {{QUrl::fromLocalFile(file)}, folder},
        {{QUrl(QStringLiteral("https://example.org/mods/")), QUrl::fromLocalFile(file)}, folder},
        {{QUrl(QStringLiteral("https://example.org/mods/"))}, {}},
        {{}, {}},
    };
    // Both folder fields must behave the same.
    for (QLineEdit* field : {text_field(w(), "srcField"), text_field(w(), "dstField")}) {
        for (const Case& c : cases) {
            // The text is reset before each case, so a refused drop shows up as this text left
            // unchanged.
            field->setText(QStringLiteral("typed before"));
            EXPECT_EQ(drop(field, c.urls), !c.expected.isEmpty()) << c.expected.toStdString();
            EXPECT_EQ(field->text(), c.expected.isEmpty() ? QStringLiteral("typed before") : c.expected);
        }
    }
    EXPECT_TRUE(dialogs->calls.isEmpty());
}

TEST_F(DesktopComfortsTest, TheSaveReportOffersToOpenTheTargetFolder)
{
    w().set_setting(SettingField::SrcPath, src.path());
    w()._analyse();
    const QString target = work.filePath(QStringLiteral("mod"));
    w().set_setting(SettingField::DstPath, target);

    // OK: nothing is opened.
    dialogs->yes_no_answers << true;
    w()._save();
    ASSERT_EQ(dialogs->calls.size(), 2);
    const DialogCall report = dialogs->calls[1];
    EXPECT_EQ(report, (DialogCall{QStringLiteral("information"), QStringLiteral("Done"),
                                  QStringLiteral("2 file(s) saved to:\n") + target, {}, {}, {}}));
    // The report's extra button text travels in default_ext.
    EXPECT_EQ(report.default_ext, QStringLiteral("Open folder"));

    // "Open folder": the target folder, in the file manager.
    dialogs->calls.clear();
    dialogs->yes_no_answers << true;
    // action_answers true stands for pressing "Open folder" in the report.
    dialogs->action_answers << true;
    w()._save();
    ASSERT_EQ(dialogs->calls.size(), 3);
    EXPECT_EQ(dialogs->calls[2].kind, QStringLiteral("open_folder"));
    EXPECT_EQ(dialogs->calls[2].text, target);
    // The status still reports the save after the folder was opened.
    EXPECT_EQ(w().status_text(), QStringLiteral("2 file(s) → ") + target);

    // A file manager that cannot be started: said in a box.
    dialogs->calls.clear();
    dialogs->yes_no_answers << true;
    dialogs->action_answers << true;
    // The fake now reports that the file manager could not be started.
    dialogs->open_folder_result = false;
    w()._save();
    ASSERT_EQ(dialogs->calls.size(), 4);
    EXPECT_EQ(dialogs->calls[3], (DialogCall{QStringLiteral("error"), QStringLiteral("Error"),
                                             QStringLiteral("The folder could not be opened:\n") + target, {}, {},
                                             {}}));
}

TEST_F(DesktopComfortsTest, TheTitleIsMarkedWhileWorkIsNotKeptByCtrlS)
{
    const QString plain = QStringLiteral("Tolvex Mod Tool  v7");
    EXPECT_FALSE(w().isWindowModified());
    EXPECT_EQ(shown_title(), plain);

    w().set_setting(SettingField::SrcPath, src.path());
    EXPECT_TRUE(w().isWindowModified()) << "a folder typed";
    // The shown title carries '*' while isWindowModified() is true.
    EXPECT_EQ(shown_title(), plain + QLatin1Char('*'));
    w()._save_config();
    EXPECT_FALSE(w().isWindowModified());
    EXPECT_EQ(shown_title(), plain);

    w()._analyse();
    // The analysis restored what the settings file holds, so nothing is unsaved.
    EXPECT_FALSE(w().isWindowModified()) << "the analysis brought the saved values";
    w()._preview();
    EXPECT_TRUE(w().isWindowModified());
    named<QAction>(w(), "undoAction")->trigger();
    // Undo back to the state Ctrl+S kept clears the mark, and redo sets it again.
    EXPECT_FALSE(w().isWindowModified()) << "undone back to what the file keeps";
    named<QAction>(w(), "redoAction")->trigger();
    EXPECT_TRUE(w().isWindowModified());
    w()._save_config();
    EXPECT_FALSE(w().isWindowModified());

    w().set_setting(SettingField::HullCustom, QStringLiteral("0.3"));
    EXPECT_TRUE(w().isWindowModified());
    w().set_setting(SettingField::HullCustom, QString());
    // Typing a field back to its saved text clears the mark.
    EXPECT_FALSE(w().isWindowModified()) << "typed back as it was";

    // Reset config deletes the file: the fields are as the next start has
    // them, the new values are kept nowhere.
    dialogs->yes_no_answers << true;
    w()._reset_config();
    // The reset deleted the file, so the kept state differs from the fields and the mark stays.
    EXPECT_TRUE(w().isWindowModified());
    dialogs->yes_no_answers << true;
    w()._reset_values();
    EXPECT_TRUE(w().isWindowModified()) << "a step after the reset";

    // Closing still asks nothing and writes nothing.
    dialogs->calls.clear();
    w().close();
    EXPECT_TRUE(dialogs->calls.isEmpty());
    // _save_config wrote cfg earlier, _reset_config deleted it, and closing did not write it
    // again.
    EXPECT_FALSE(QFile::exists(cfg));
}

TEST_F(DesktopComfortsTest, AStartFromASettingsFileIsUnmarked)
{
    // The window starts from a settings file that holds a source folder and a hull fraction.
    write_file(cfg, R"({"src_path": "/somewhere", "hull_frac": "1/4"})");
    TolvexModTool again(std::make_unique<FakeDialogs>(), cfg);
    EXPECT_EQ(again.setting(SettingField::SrcPath), QStringLiteral("/somewhere"));
    EXPECT_FALSE(again.isWindowModified());
    again.set_setting(SettingField::HullFrac, QStringLiteral("1/6"));
    // Changing a value after that start is marked.
    EXPECT_TRUE(again.isWindowModified());
}

} // namespace
} // namespace tolvex::test
