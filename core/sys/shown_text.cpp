/*
 * Makes text fit to show: shown_text copies valid UTF-8 sequences as they are, and writes each
 * byte of an invalid sequence or of a C0, DEL or C1 control as \xhh, so the result is UTF-8
 * without control characters; shown_path does the same and then turns each '/' into the platform's
 * preferred separator.
 */
#include "core/sys/shown_text.h"

#include "core/sys/platform.h"

#include <algorithm>

namespace tolvex {

namespace {

void put_escaped(std::string& out, unsigned char byte)
{
    static constexpr char HEX[] = "0123456789abcdef";
    out += "\\x";
    // The high nibble, then the low: byte 0xe9 becomes \xe9.
    out += HEX[byte >> 4];
    out += HEX[byte & 0xf];
}

// The length of the UTF-8 sequence at the start of `text`, 0 when it is none.
std::size_t sequence_length(std::string_view text)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // E0 with a second byte below A0 would be an overlong form of a shorter sequence.
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        // F0 from 90 excludes overlong forms; F4 up to 8F keeps code points at most U+10FFFF.
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text counts as invalid, so only its lead byte is
    // escaped and the scan goes on at the next byte.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf)
            return 0;
    return length;
}

bool is_control(std::string_view sequence)
{
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1)
        return lead < 0x20 || lead == 0x7f;
    // The C1 controls U+0080 to U+009F are C2 80 to C2 9F.
    return lead == 0xc2 && static_cast<unsigned char>(sequence[1]) < 0xa0;
}

} // namespace

std::string shown_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = sequence_length(text);
        if (length == 0) {
            put_escaped(out, static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        const std::string_view sequence = text.substr(0, length);
        if (is_control(sequence))
            for (const char c : sequence)
                put_escaped(out, static_cast<unsigned char>(c));
        else
            out += sequence;
        text.remove_prefix(length);
    }
    return out;
}

std::string shown_path(std::string_view path)
{
    std::string out = shown_text(path);
    std::replace(out.begin(), out.end(), '/', PREFERRED_SEPARATOR);
    return out;
}

} // namespace tolvex
