// Where the settings file lives: beside the program when that works, in the
// per-user folder when the program's folder is closed to its user.

#include "core/settings/settings_document.h"
#include "core/settings/settings_location.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include <sys/stat.h>

namespace tolvex {
namespace {

const QString NAME = QString::fromLatin1(CONFIG_FILE_NAME);

#ifndef _WIN32
bool set_mode(const QString& path, mode_t mode) { return chmod(QFile::encodeName(path).constData(), mode) == 0; }
#endif

using test::write_file;

} // namespace

#ifndef _WIN32  // folder modes and another user: POSIX only
// Each case runs as user nobody when the tests run as root, for whom every
// folder could be written.
TEST(SettingsLocation, BesideTheProgramWhenThereElseInTheUserFolder)
{
    enum class Beside { Nothing, File, DanglingLink };
    struct Case {
        const char* what;
        bool folder_exists;
        bool writable;
        Beside beside;
        bool beside_expected;
    };
    const Case cases[] = {
        {"a folder the user can write (portable use)", true, true, Beside::Nothing, true},
        {"an installed program's folder", true, false, Beside::Nothing, false},
        {"a file beside the program in a folder the user cannot write", true, false, Beside::File, true},
        {"a dangling link beside the program in a folder the user cannot write", true, false, Beside::DanglingLink,
         true},
        {"no such folder", false, false, Beside::Nothing, false},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(set_mode(tmp.path(), 0755));  // user nobody passes through
        const QString program = tmp.filePath(QStringLiteral("bin"));
        const QString user = tmp.filePath(QStringLiteral("home/.config/tolvex-mod-tool"));
        if (const std::string why = test::unreachable_for_others(QFile::encodeName(tmp.path()).toStdString());
            !why.empty()) {
            skipped += std::string(c.what) + ": " + why + "; ";
            continue;
        }
        if (c.folder_exists) {
            ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("bin")));
            if (c.beside == Beside::File)
                write_file(QDir(program).filePath(NAME), "{}");
            if (c.beside == Beside::DanglingLink) {
                ASSERT_TRUE(QFile::link(QStringLiteral("/no/such/settings.json"), QDir(program).filePath(NAME)));
            }
            ASSERT_TRUE(set_mode(program, c.writable ? 0777 : 0555));
        }
        test::ChildSetup as_nobody;
        as_nobody.drop_root = true;
        const auto chosen = test::run_in_child(
            [&] { return settings_file_location(program, user).toStdString(); }, as_nobody);
        if (c.folder_exists) {
            ASSERT_TRUE(set_mode(program, 0755));
        }
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, QDir(c.beside_expected ? program : user).filePath(NAME).toStdString());
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}
#endif

TEST(SettingsLocation, TheFirstSaveCreatesTheUserFolder)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("home/.config/tolvex-mod-tool/") + NAME);
    EXPECT_FALSE(save_settings_file(path, "{}"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{}"));

    // A file where a folder should be fails with the system's reason.
    write_file(tmp.filePath(QStringLiteral("file")), "a file");
#ifdef _WIN32
    const int reason = ENOENT;  // Windows: "the path was not found"
#else
    const int reason = ENOTDIR;
#endif
    // The reason names the file.
    const QString below_file = tmp.filePath(QStringLiteral("file/sub/")) + NAME;
    EXPECT_EQ(save_settings_file(below_file, "{}"),
              QDir::toNativeSeparators(below_file).toStdString() + ": " + std::generic_category().message(reason));
}

#if !defined(_WIN32) && !defined(__APPLE__)  // the XDG rules of other systems
// The per-user folder follows XDG_CONFIG_HOME when it is an absolute path;
// a relative one does not count, as the XDG rules say.
TEST(SettingsLocation, TheUserFolderFollowsAnAbsoluteXdgConfigHomeOnly)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString config = tmp.filePath(QStringLiteral("config"));
    struct Case {
        QString xdg_config_home;  // empty: unset
        QString folder;
    };
    const Case cases[] = {
        {{}, home + "/.config/tolvex-mod-tool"},
        {config, config + "/tolvex-mod-tool"},
        {QStringLiteral("relative/config"), home + "/.config/tolvex-mod-tool"},
        {QStringLiteral("./config"), home + "/.config/tolvex-mod-tool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg_config_home.toStdString());
        // In a child: the environment of the tests stays as it is.
        const std::optional<std::string> folder = test::run_in_child([&] {
            QCoreApplication::setApplicationName(QStringLiteral("tolvex-mod-tool"));
            qputenv("HOME", QFile::encodeName(home));
            if (c.xdg_config_home.isEmpty())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", QFile::encodeName(c.xdg_config_home));
            return user_settings_folder().toStdString();
        });
        EXPECT_EQ(folder, c.folder.toStdString());
    }
}
#endif

} // namespace tolvex
