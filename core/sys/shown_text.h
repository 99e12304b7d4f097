#pragma once
// Names and paths from outside (file and folder names, the texts of data
// files) as they are shown on a terminal or in a box: a name that holds an
// escape sequence or a line break must not retitle the terminal or forge a
// line of its own.

#include <string>
#include <string_view>

namespace tolvex {

// `text` with every control character (U+0000 to U+001F, U+007F and U+0080
// to U+009F) and every byte that is no part of UTF-8 text written as
// "\x" and two hex digits of each of its bytes ("\x1b", "\xc2\x9b",
// "\xe9"); everything else stays as it is.
std::string shown_text(std::string_view text);

// A path the same way, with the system's separators ("\" on Windows).
std::string shown_path(std::string_view path);

} // namespace tolvex
