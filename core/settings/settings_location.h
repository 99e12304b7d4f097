#pragma once
// Where the settings file lives. Beside the program for portable use; when
// the program is installed into a folder that its user cannot write, in the
// user's own configuration folder instead, so that a save can succeed.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace tolvex {

// The settings file for a program in `program_folder`: the file of that
// name beside the program when it exists (a link counts) or when the folder
// can be written by this user; otherwise the file of that name in
// `user_folder`, which need not exist yet.
QString settings_file_location(const QString& program_folder, const QString& user_folder);

// The per-user configuration folder of the program
// (QStandardPaths::AppConfigLocation, "~/.config/tolvex-mod-tool" on Linux,
// where a relative XDG_CONFIG_HOME does not count, as the XDG rules say).
// Needs the application object.
QString user_settings_folder();

// The settings file of this run, by the rule above: the folder that holds
// the program, else the per-user configuration folder. Chosen at the first
// call, which the program makes at start; needs the application object.
QString program_settings_file();

// Writes the settings file like write_settings_file, first creating its
// folder when it is missing (the per-user folder before the first save).
// Nothing on success, else "{path}: {reason}", with the path as shown
// (shown_path).
std::optional<std::string> save_settings_file(const QString& path, std::string_view text);

} // namespace tolvex
