#pragma once
// The window's note about data files that gave no entries because they could
// not be read or are not well-formed, and the box that names them.

#include <cstddef>
#include <string>
#include <vector>

namespace tolvex {

// The note under the status line: "⚠ {n} data files could not be read – show"
// ("1 data file" for one).
std::string unread_files_line(std::size_t count);

inline constexpr const char* UNREAD_FILES_TITLE = "Unread data files";
// How many "{file name}: {reason}" lines the box shows before it only counts
// the rest.
inline constexpr std::size_t UNREAD_FILES_SHOWN = 30;

// The box text: the problem lines ("{file name}: {reason}") one per line, in
// reading order, shown as text (a line break or a control character in a
// name is shown as its escape, see shown_text); past UNREAD_FILES_SHOWN of
// them, a last line "… and {k} more".
std::string unread_files_text(const std::vector<std::string>& problems);

} // namespace tolvex
