// Names from outside as they are shown: control characters and bytes that
// are no UTF-8 text are written as hex escapes, everything else stays.

#include "core/sys/shown_text.h"

#include <gtest/gtest.h>

using namespace tolvex;

TEST(ShownText, ControlCharactersAndBytesThatAreNoTextAreEscaped)
{
    const std::pair<std::string, std::string> cases[] = {
        {"ShipHulls_A.xml", "ShipHulls_A.xml"},
        {"Mods \xc3\x9c" "ber \xe2\x86\x92 \xf0\x9f\x9a\x80", "Mods \xc3\x9c" "ber \xe2\x86\x92 \xf0\x9f\x9a\x80"},
        {"a\x1b]0;title\x07z", "a\\x1b]0;title\\x07z"},
        {"line\nFAKE: done\r\t", "line\\x0aFAKE: done\\x0d\\x09"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
        // C1 controls as UTF-8 (U+009B is a control sequence introducer), and
        // the first character after them.
        {"\xc2\x9b" "31m\xc2\x85\xc2\xa0", "\\xc2\\x9b31m\\xc2\\x85\xc2\xa0"},
        // Bytes that are no UTF-8 text: a Latin-1 letter, a lone continuation
        // byte, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF.
        {"caf\xe9", "caf\\xe9"},
        {"\x80x", "\\x80x"},
        {"\xe2\x86", "\\xe2\\x86"},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(shown_text(text), shown) << shown;
        EXPECT_EQ(shown_text(shown), shown);  // shown text is shown as it is
    }
}

TEST(ShownText, PathsTakeTheSystemsSeparators)
{
#ifdef _WIN32
    EXPECT_EQ(shown_path("C:/Mods/out\x1b"), "C:\\Mods\\out\\x1b");
#else
    EXPECT_EQ(shown_path("/mods/out\x1b/a\\b"), "/mods/out\\x1b/a\\b");
#endif
}
