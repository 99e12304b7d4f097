/*
 * Chooses the settings file beside the program when it exists or the program folder can be
 * written, else the one in Qt's AppConfigLocation, and saves it after creating a missing folder.
 */
#include "core/settings_location.h"

#include "core/settings_document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tolvex {

QString settings_file_location(const QString& program_folder, const QString& user_folder)
{
    const QString name = QString::fromLatin1(CONFIG_FILE_NAME);
    const QString beside = QDir(program_folder).filePath(name);
    const QFileInfo file(beside);
    const QFileInfo folder(program_folder);
    if (file.exists() || file.isSymLink() || (folder.isDir() && folder.isWritable()))
        return beside;
    return QDir(user_folder).filePath(name);
}

QString program_settings_file()
{
    // This is a static, so the location is chosen at the first call and kept for the whole run.
    static const QString path =
        settings_file_location(QCoreApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    return path;
}

std::optional<std::string> save_settings_file(const QString& path, std::string_view text)
{
    // A folder that cannot be made fails the write below with its reason.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    // The path goes as UTF-8 bytes, and a failure is returned as write_settings_file reports it,
    // with no path before it.
    return write_settings_file(path.toStdString(), text);
}

} // namespace tolvex
