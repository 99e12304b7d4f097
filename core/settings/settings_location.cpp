/*
 * Picks the settings file of a run and saves it. settings_file_location chooses between the
 * program's folder and a per-user folder, which user_settings_folder supplies.
 * program_settings_file fixes that choice once per process. save_settings_file creates a missing
 * folder before the write and puts the shown path before any failure.
 */
#include "core/settings/settings_location.h"

#include "core/settings/settings_document.h"
#include "core/sys/shown_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tolvex {

QString settings_file_location(const QString& program_folder, const QString& user_folder)
{
    const QString name = QString::fromLatin1(CONFIG_FILE_NAME);
    const QString beside = QDir(program_folder).filePath(name);
    const QFileInfo file(beside);
    const QFileInfo folder(program_folder);
    // exists() follows links, so a dangling link fails it, and isSymLink keeps such a link beside
    // the program. A program folder that cannot be written and holds no such file gives the path
    // in the user folder.
    if (file.exists() || file.isSymLink() || (folder.isDir() && folder.isWritable()))
        return beside;
    return QDir(user_folder).filePath(name);
}

QString user_settings_folder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
#if !defined(_WIN32) && !defined(__APPLE__)
    // The configuration folder of every program: XDG_CONFIG_HOME, which
    // counts only as an absolute path; otherwise ~/.config.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Example: a base of "conf" and a folder of "conf/app" give the home folder + "/.config/app",
    // since mid(base.size()) keeps "/app".
    if (QDir::isRelativePath(base) && folder.startsWith(base))
        return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config") + folder.mid(base.size()));
#endif
    return QDir::cleanPath(folder);
}

QString program_settings_file()
{
    // This is a function-local static, so it is computed only at the first call and never moves
    // during the run.
    static const QString path = settings_file_location(QCoreApplication::applicationDirPath(), user_settings_folder());
    return path;
}

std::optional<std::string> save_settings_file(const QString& path, std::string_view text)
{
    // A folder that cannot be made fails the write below with its reason.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    // QFile::encodeName gives the local file system's bytes for the name, which both the write and
    // shown_path take.
    const std::string bytes = QFile::encodeName(path).toStdString();
    if (std::optional<std::string> error = write_settings_file(bytes, text))
        return shown_path(bytes) + ": " + *error;
    return std::nullopt;
}

} // namespace tolvex
