#include "core/xml/utf8.h"

#include <cstdint>
#include <cstring>

namespace tolvex {

namespace {

constexpr const char REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD

bool is_cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid sequence that starts at s[i], or the length of the
// maximal invalid subpart (at least 1) as a negative number.
int sequence_length(const unsigned char* s, std::size_t i, std::size_t n)
{
    const unsigned char c = s[i];
    int len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return -1;  // 0x80..0xC1, 0xF5..0xFF: never a lead byte
    }
    if (i + 1 >= n || s[i + 1] < lo || s[i + 1] > hi) return -1;
    for (int k = 2; k < len; ++k) {
        if (i + k >= n || !is_cont(s[i + k])) return -k;
    }
    return len;
}

// Position of the first byte that is not part of valid UTF-8, or n.
std::size_t first_invalid(const unsigned char* s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = sequence_length(s, i, n);
        if (len < 0) return i;
        i += static_cast<std::size_t>(len);
    }
    return n;
}

} // namespace

std::string_view utf8_text(std::string_view bytes, std::string& storage)
{
    std::string_view text = bytes;
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    if (first_invalid(s, text.size()) == text.size()) return text;
    storage = decode_utf8_lossy(bytes);
    return storage;
}

std::string decode_utf8_lossy(std::string_view bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t i = 0;
    if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) i = 3;

    std::string out;
    out.reserve(n - i);
    std::size_t run_start = i;  // start of the pending run of valid bytes
    while (i < n) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        int len = sequence_length(s, i, n);
        if (len > 0) {
            i += static_cast<std::size_t>(len);
            continue;
        }
        out.append(bytes.data() + run_start, i - run_start);
        out.append(REPLACEMENT, 3);
        i += static_cast<std::size_t>(-len);
        run_start = i;
    }
    out.append(bytes.data() + run_start, n - run_start);
    return out;
}

std::size_t utf8_length(std::string_view s)
{
    std::size_t count = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

} // namespace tolvex
