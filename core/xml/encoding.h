#pragma once
// The encodings a data file is read in: found from its byte-order mark or
// its XML declaration, decoded by the XML parser, and turned into UTF-8 here
// where the raw text itself is needed (comment names).

#include <string>
#include <string_view>

namespace tolvex {

enum class TextEncoding {
    Utf8,
    Utf16Le,  // with or without a byte-order mark
    Utf16Be,
    Latin1,   // ISO-8859-1
    Ascii,    // US-ASCII: a byte above 0x7F makes the text not well-formed
    Windows1252,
};

struct DetectedEncoding {
    TextEncoding encoding = TextEncoding::Utf8;
    // The name in the declaration when it names an encoding that is not
    // read (the text is then read as UTF-8); empty otherwise.
    std::string unknown_name;
};

// How a file's bytes are to be read: UTF-16 when they start with its
// byte-order mark or with "<" in UTF-16; else UTF-8 when they start with its
// byte-order mark; else the encoding the XML declaration names, where it is
// ISO-8859-1, US-ASCII or windows-1252 (names in any letter case); else
// UTF-8. A declaration that can be read in ASCII and names UTF-16 is wrong
// about it: the text is read as UTF-8.
DetectedEncoding detect_encoding(std::string_view bytes);

// The name the XML parser is given for the encoding.
const char* encoding_name(TextEncoding encoding);

// The Unicode code point of each byte in a single-byte encoding (Latin-1,
// US-ASCII, windows-1252); -1 for a byte that US-ASCII does not have.
// windows-1252's five unassigned bytes stand for the control characters of
// the same number, as the system's own conversion gives them.
int single_byte_code_point(TextEncoding encoding, unsigned char byte);

// Text in one of the encodings other than UTF-8, well-formed in it, as
// UTF-8 (without a byte-order mark). What cannot be decoded becomes U+FFFD.
std::string to_utf8(std::string_view bytes, TextEncoding encoding);

} // namespace tolvex
