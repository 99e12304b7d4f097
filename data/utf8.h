#pragma once
// UTF-8 helpers: lossy decoding of file bytes and counting characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvex {

// Valid UTF-8 from arbitrary bytes: each maximal invalid subpart becomes one
// U+FFFD. A leading byte-order mark is removed.
std::string decode_utf8_lossy(std::string_view bytes);

// Number of code points in valid UTF-8 text.
std::size_t utf8_length(std::string_view s);

} // namespace tolvex
