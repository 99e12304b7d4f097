#include "core/xml/encoding.h"

#include <array>
#include <cstdint>

namespace tolvex {

namespace {

// windows-1252's bytes 0x80 to 0x9F; the others are those of Latin-1.
constexpr std::array<char16_t, 32> WINDOWS_1252_HIGH = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t REPLACEMENT = 0xFFFD;

void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// An encoding name as XML allows it: a letter, then letters, digits, ".",
// "_" and "-".
bool is_encoding_name(std::string_view name)
{
    if (name.empty() || !is_letter(name[0]))
        return false;
    for (const char c : name)
        if (!is_letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

// The value of the encoding pseudo-attribute of the XML declaration at the
// start of `bytes`; empty when there is no declaration or it names none.
std::string_view declared_encoding(std::string_view bytes)
{
    // A declaration is short; one that does not end soon is not read here
    // (the parser tells what is wrong with it).
    constexpr std::size_t MAX_DECLARATION = 1024;
    if (bytes.substr(0, 5) != "<?xml" || bytes.size() < 6 || !is_space(bytes[5]))
        return {};
    const std::string_view head = bytes.substr(0, MAX_DECLARATION);
    const std::size_t end = head.find("?>");
    if (end == std::string_view::npos)
        return {};
    const std::string_view decl = head.substr(0, end);
    std::size_t i = decl.find("encoding");
    if (i == std::string_view::npos || !is_space(decl[i - 1]))
        return {};
    i += 8;
    while (i < decl.size() && is_space(decl[i]))
        ++i;
    if (i >= decl.size() || decl[i] != '=')
        return {};
    ++i;
    while (i < decl.size() && is_space(decl[i]))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return {};
    const char quote = decl[i++];
    const std::size_t close = decl.find(quote, i);
    if (close == std::string_view::npos)
        return {};
    const std::string_view name = decl.substr(i, close - i);
    return is_encoding_name(name) ? name : std::string_view();
}

char16_t utf16_unit(const unsigned char* p, bool big_endian)
{
    return static_cast<char16_t>(big_endian ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
}

std::string utf16_to_utf8(std::string_view bytes, bool big_endian)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t i = 0;
    if (n >= 2 && utf16_unit(s, big_endian) == 0xFEFF)
        i = 2;
    std::string out;
    out.reserve(n / 2 * 3 / 2);
    for (; i + 1 < n; i += 2) {
        const char16_t unit = utf16_unit(s + i, big_endian);
        if (unit < 0xD800 || unit > 0xDFFF) {
            append_utf8(out, unit);
            continue;
        }
        const bool paired = unit < 0xDC00 && i + 3 < n && utf16_unit(s + i + 2, big_endian) >= 0xDC00 &&
                            utf16_unit(s + i + 2, big_endian) <= 0xDFFF;
        if (!paired) {
            append_utf8(out, REPLACEMENT);
            continue;
        }
        const char16_t low = utf16_unit(s + i + 2, big_endian);
        append_utf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
    }
    if (i < n)
        append_utf8(out, REPLACEMENT);  // half a code unit at the end
    return out;
}

} // namespace

DetectedEncoding detect_encoding(std::string_view bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 2) {
        if ((s[0] == 0xFF && s[1] == 0xFE) || (s[0] == '<' && s[1] == 0))
            return {TextEncoding::Utf16Le, {}};
        if ((s[0] == 0xFE && s[1] == 0xFF) || (s[0] == 0 && s[1] == '<'))
            return {TextEncoding::Utf16Be, {}};
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return {};
    const std::string_view name = declared_encoding(bytes);
    if (name.empty() || equal_ignoring_case(name, "UTF-8"))
        return {};
    static constexpr std::pair<std::string_view, TextEncoding> READ[] = {
        {"ISO-8859-1", TextEncoding::Latin1},
        {"US-ASCII", TextEncoding::Ascii},
        {"windows-1252", TextEncoding::Windows1252},
    };
    for (const auto& [known, encoding] : READ)
        if (equal_ignoring_case(name, known))
            return {encoding, {}};
    return {TextEncoding::Utf8, std::string(name)};
}

const char* encoding_name(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf16Le: return "UTF-16LE";
    case TextEncoding::Utf16Be: return "UTF-16BE";
    case TextEncoding::Latin1: return "ISO-8859-1";
    case TextEncoding::Ascii: return "US-ASCII";
    case TextEncoding::Windows1252: return "windows-1252";
    }
    return "UTF-8";
}

int single_byte_code_point(TextEncoding encoding, unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (encoding == TextEncoding::Ascii)
        return -1;
    if (encoding == TextEncoding::Windows1252 && byte < 0xA0)
        return WINDOWS_1252_HIGH[byte - 0x80];
    return byte;
}

std::string to_utf8(std::string_view bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return std::string(bytes);
    case TextEncoding::Utf16Le: return utf16_to_utf8(bytes, false);
    case TextEncoding::Utf16Be: return utf16_to_utf8(bytes, true);
    default: break;
    }
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const int code = single_byte_code_point(encoding, static_cast<unsigned char>(c));
        append_utf8(out, code < 0 ? REPLACEMENT : static_cast<char32_t>(code));
    }
    return out;
}

} // namespace tolvex
