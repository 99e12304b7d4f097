#pragma once
// Writing a whole file atomically, for the data files and the settings file.

#include <QString>

#include <string>
#include <string_view>

namespace tolvex {

// Writes `text` to `path` atomically: into a temporary file in the same
// folder that then replaces the old file. Empty on success, else the
// system's description of the failure ("A folder of that name is in the
// way." when `path` is a folder); the temporary file is then removed and an
// old file stays as it was.
std::string write_atomically(const QString& path, std::string_view text);

} // namespace tolvex
