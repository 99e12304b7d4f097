#pragma once
// UTF-8 helpers: lossy decoding of file bytes and counting characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvex {

// Valid UTF-8 from arbitrary bytes: each maximal invalid subpart becomes one
// U+FFFD. A leading byte-order mark is removed.
std::string decode_utf8_lossy(std::string_view bytes);

// The same text without a copy where possible: a view into `bytes` (less a
// byte-order mark) when they are valid UTF-8, else the decoded text, kept in
// `storage`.
std::string_view utf8_text(std::string_view bytes, std::string& storage);

// Number of code points in valid UTF-8 text.
std::size_t utf8_length(std::string_view s);

} // namespace tolvex
