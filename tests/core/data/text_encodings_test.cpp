// Data files in other encodings than UTF-8: read in the encoding of their
// byte-order mark or declaration, written back in UTF-8; bytes replaced only
// with a word about it.

#include "core/data/readers.h"
#include "core/xml/encoding.h"
#include "core/xml/xml_writer.h"
#include "tests/support/test_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tolvex;
using tolvex::test::write_file;

namespace {

// ASCII text in UTF-16 of the byte order given, with the code units
// `units` in place of the "#" signs, one after the other.
std::string utf16(std::string_view ascii, const std::vector<char16_t>& units, bool big_endian)
{
    // Each ASCII character becomes one 16-bit code unit, and each "#" takes the next entry of
    // units; at() throws if there are more "#" than units. For example, utf16("a#", {0xE9}, false)
    // gives the bytes 61 00 E9 00.
    std::string out;
    std::size_t next = 0;
    // Splits a code unit into its high and low byte and writes the high byte first for big-endian,
    // the low byte first otherwise: 0xD83D becomes D8 3D or 3D D8.
    const auto put = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    };
    for (const char c : ascii)
        put(c == '#' ? units.at(next++) : static_cast<char16_t>(c));
    return out;
}

// One hull entry whose name holds the "#" that the helpers replace. Its DisplaySize of 7 is the
// original value the reading tests expect.
const std::string HULL = "<HullList><ShipHull><Name>Caf#</Name><DisplaySize>7</DisplaySize></ShipHull></HullList>";

// Puts the declaration, which may be empty, before HULL and swaps the "#" for the given bytes.
// That is one byte for Latin-1 and windows-1252, or C3 A9 for é in UTF-8. No declaration used here
// holds a "#", so the one found is always HULL's.
std::string latin(std::string_view declaration, std::string_view byte)
{
    std::string text = std::string(declaration) + HULL;
    text.replace(text.find('#'), 1, byte);
    return text;
}

// The copy of the file's document as the save writes it.
std::string copy_of(const HullList& hulls)
{
    // An empty list gives an empty string, so a file that fails to parse fails the comparison with
    // COPY without touching hulls[0].
    return hulls.empty() ? std::string() : serialize_xml(*hulls[0].tree(), {}, "\n");
}

const std::string CAFE = "Caf\xC3\xA9";                         // "Café" in UTF-8
// Whatever the file's encoding, mark or declaration, the written copy starts with a utf-8
// declaration and a newline and holds the name in UTF-8.
const std::string COPY = "<?xml version='1.0' encoding='utf-8'?>\n<HullList><ShipHull><Name>Caf\xC3\xA9</Name>"
                         "<DisplaySize>7</DisplaySize></ShipHull></HullList>";

} // namespace

TEST(TextEncodings, DetectedFromTheMarkOrTheDeclaration)
{
    // Each case gives the raw bytes, the encoding expected and the name reported as unknown. That
    // name stays empty unless a real declaration names an encoding that is not read.
    const struct {
        std::string bytes;
        TextEncoding encoding;
        std::string unknown;
    } cases[] = {
        {"<r/>", TextEncoding::Utf8, ""},
        {"<?xml version='1.0'?><r/>", TextEncoding::Utf8, ""},
        {"<?xml version='1.0' encoding='utf-8'?><r/>", TextEncoding::Utf8, ""},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><r/>", TextEncoding::Latin1, ""},
        {"<?xml version=\"1.0\" encoding = \"iso-8859-1\" standalone='yes'?>", TextEncoding::Latin1, ""},
        {"<?xml version='1.0' encoding='US-ASCII'?><r/>", TextEncoding::Ascii, ""},
        {"<?xml version='1.0' encoding='Windows-1252'?><r/>", TextEncoding::Windows1252, ""},
        {"<?xml\r\n\tversion='1.0'\n\tencoding='windows-1252'?>", TextEncoding::Windows1252, ""},
        {"\xFF\xFE<\0r\0/\0>\0", TextEncoding::Utf16Le, ""},
        {std::string("<\0r\0/\0>\0", 8), TextEncoding::Utf16Le, ""},
        {"\xFE\xFF\0<\0r", TextEncoding::Utf16Be, ""},
        {std::string("\0<\0r", 4), TextEncoding::Utf16Be, ""},
        // The byte-order mark of UTF-8 wins over the declaration.
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><r/>", TextEncoding::Utf8, ""},
        // A declaration readable as ASCII that names UTF-16 is wrong about it.
        {"<?xml version='1.0' encoding='UTF-16'?><r/>", TextEncoding::Utf8, "UTF-16"},
        {"<?xml version='1.0' encoding='windows-1251'?><r/>", TextEncoding::Utf8, "windows-1251"},
        // Not a declaration, or not a name: read as UTF-8, nothing named.
        {"<?xml-stylesheet encoding='ISO-8859-1'?><r/>", TextEncoding::Utf8, ""},
        {" <?xml version='1.0' encoding='ISO-8859-1'?><r/>", TextEncoding::Utf8, ""},
        {"<r><?xml version='1.0' encoding='ISO-8859-1'?></r>", TextEncoding::Utf8, ""},
        {"<?xml version='1.0' encoding='ISO-8859-1\"?><r/>", TextEncoding::Utf8, ""},
        {"<?xml version='1.0' encoding='\x1B]0;x\x07'?><r/>", TextEncoding::Utf8, ""},
        {"<?xml version='1.0' myencoding='ISO-8859-1'?><r/>", TextEncoding::Utf8, ""},
        {"<?xml version='1.0'?><r a='encoding=\"ISO-8859-1\"'/>", TextEncoding::Utf8, ""},
    };
    // UTF-16 without a mark is still told apart by where the zero byte sits beside "<": after it
    // for little-endian, before it for big-endian.
    for (const auto& c : cases) {
        const DetectedEncoding found = detect_encoding(c.bytes);
        EXPECT_EQ(found.encoding, c.encoding) << c.bytes;
        EXPECT_EQ(found.unknown_name, c.unknown) << c.bytes;
    }
}

// Each file holds "Café" in its own encoding; the entry and the copy hold it
// in UTF-8, and nothing is said about the file.
TEST(TextEncodings, FilesAreReadInTheirEncodingAndCopiedInUtf8)
{
    // One UTF-16 code unit for é. The same character is the byte E9 in Latin-1 and windows-1252,
    // and the pair C3 A9 in UTF-8.
    const std::vector<char16_t> e_acute = {0xE9};
    // The declaration names UTF-16 and is itself written in UTF-16 along with the body. The
    // encoding therefore comes from the mark or the zero bytes, not from the name.
    const std::string declared_16 = "<?xml version='1.0' encoding='UTF-16'?>";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8", latin("", "\xC3\xA9")},
        {"UTF-8 with a mark and a declaration", "\xEF\xBB\xBF" + latin("<?xml version='1.0' encoding='UTF-8'?>\n",
                                                                       "\xC3\xA9")},
        {"ISO-8859-1", latin("<?xml version='1.0' encoding='ISO-8859-1'?>\n", "\xE9")},
        {"iso-8859-1", latin("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "\xE9")},
        {"windows-1252", latin("<?xml version='1.0' encoding='windows-1252'?>", "\xE9")},
        {"UTF-16LE with a mark", "\xFF\xFE" + utf16(declared_16 + HULL, e_acute, false)},
        {"UTF-16BE with a mark", "\xFE\xFF" + utf16(declared_16 + HULL, e_acute, true)},
        {"UTF-16LE without a mark", utf16(declared_16 + HULL, e_acute, false)},
        {"UTF-16BE without a mark", utf16(HULL, e_acute, true)},
    };
    for (const auto& c : cases) {
        // Preset to a non-empty text, so the last check proves the parser clears it on success
        // instead of leaving it untouched.
        std::string problem = "not cleared";
        const HullList hulls = parse_shiphull_bytes("ShipHulls_E.xml", c.bytes, &problem);
        ASSERT_EQ(hulls.size(), 1u) << c.name << ": " << problem;
        EXPECT_EQ(hulls[0].label_extra, CAFE) << c.name;
        EXPECT_EQ(hulls[0].original, 7) << c.name;
        EXPECT_EQ(problem, "") << c.name;
        // Neither the byte-order mark nor the original declaration is carried over; every case
        // must give exactly COPY.
        EXPECT_EQ(copy_of(hulls), COPY) << c.name;
    }
}

TEST(TextEncodings, EveryOtherCharacterArrivesAsItself)
{
    // windows-1252's own signs, the unassigned bytes as the control
    // characters of their number, and the Latin-1 half.
    std::string name = "\x80\x81\x8A\x9F\xA0\xFF";
    // All six bytes replace the one "#", so the name is "Caf" followed by six characters.
    HullList hulls = parse_shiphull_bytes("S", latin("<?xml version='1.0' encoding='windows-1252'?>", name));
    ASSERT_EQ(hulls.size(), 1u);
    EXPECT_EQ(hulls[0].label_extra, "Caf\u20AC\u0081\u0160\u0178\u00A0\u00FF");
    // Read as ISO-8859-1, each byte becomes the code point of its own number, so 0x80 to 0x9F stay
    // control characters.
    hulls = parse_shiphull_bytes("S", latin("<?xml version='1.0' encoding='ISO-8859-1'?>", name));
    ASSERT_EQ(hulls.size(), 1u);
    EXPECT_EQ(hulls[0].label_extra, "Caf\u0080\u0081\u008A\u009F\u00A0\u00FF");
    // UTF-16 beyond the first plane (a pair of code units), in a name too.
    const std::string deep = utf16("<HullList><ShipHull><Name>##</Name><DisplaySize>1</DisplaySize></ShipHull>"
                                   "<#/></HullList>",
                                   {0xD83D, 0xDE80, 0x00C6}, false);
    // The pair D83D DE80 must come out as the single character U+1F680. The third unit, 0x00C6,
    // names an empty element.
    hulls = parse_shiphull_bytes("S", "\xFF\xFE" + deep);
    ASSERT_EQ(hulls.size(), 1u);
    EXPECT_EQ(hulls[0].label_extra, "\U0001F680");
    // The empty element is written back as "<Æ />", with a space before the slash.
    EXPECT_EQ(copy_of(hulls), "<?xml version='1.0' encoding='utf-8'?>\n<HullList><ShipHull><Name>\U0001F680</Name>"
                              "<DisplaySize>1</DisplaySize></ShipHull><\u00C6 /></HullList>");
}

TEST(TextEncodings, BytesThatCannotBeReadAreNamed)
{
    // The stem of every replacement message. When an unread encoding is declared, its name follows
    // in parentheses.
    const std::string replaced = "bytes that are not UTF-8 were replaced by U+FFFD";
    const struct {
        const char* name;
        std::string bytes;
        std::size_t entries;
        std::string label, problem;
    } cases[] = {
        {"not UTF-8, no declaration", latin("", "\xE9"), 1, "Caf\uFFFD", replaced},
        {"not UTF-8, declared UTF-8", latin("<?xml version='1.0' encoding='UTF-8'?>", "\xE9"), 1, "Caf\uFFFD",
         replaced},
        {"an encoding that is not read", latin("<?xml version='1.0' encoding='KOI8-R'?>", "\xE9"), 1,
         "Caf\uFFFD", replaced + " (the encoding its declaration names, \"KOI8-R\", is not read)"},
        {"an encoding that is not read, all ASCII", latin("<?xml version='1.0' encoding='KOI8-R'?>", "e"), 1,
         "Cafe", ""},
        {"US-ASCII with a byte above it", latin("<?xml version='1.0' encoding='US-ASCII'?>", "\xE9"), 0, "",
         "XML error: not well-formed (invalid token) at line 1, column 71"},
        {"UTF-16 with half a pair", "\xFF\xFE" + utf16(HULL, {0xD800}, false), 0, "",
         "XML error: not well-formed (invalid token) at line 1, column 31"},
    };
    for (const auto& c : cases) {
        // Starts empty here, so a case that expects no message checks that the parser leaves it
        // empty.
        std::string problem;
        const HullList hulls = parse_shiphull_bytes("S", c.bytes, &problem);
        // Compared before the count. A byte E9 under a US-ASCII declaration, and a lone high
        // surrogate in UTF-16, are not replaced; the XML reader fails and no entry is read.
        EXPECT_EQ(problem, c.problem) << c.name;
        ASSERT_EQ(hulls.size(), c.entries) << c.name;
        if (c.entries) {
            EXPECT_EQ(hulls[0].label_extra, c.label) << c.name;
        }
    }
}

TEST(TextEncodings, CommentNamesAreReadInTheFilesEncoding)
{
    // The component's name is taken from the XML comment inside its definition, trimmed of the
    // spaces around it, and must be decoded like the rest of the file.
    const std::string text = "<ComponentList><ComponentDefinition><ComponentId>3</ComponentId><!-- Caf# -->"
                             "<BodyScaling><X>1</X></BodyScaling></ComponentDefinition></ComponentList>";
    std::string latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?>" + text;
    latin1.replace(latin1.find('#'), 1, "\xE9");
    // The same document twice: once as ISO-8859-1 with a declaration, and once as UTF-16BE with a
    // mark and no declaration. Both must give the name in UTF-8.
    for (const std::string& bytes : {latin1, "\xFE\xFF" + utf16(text, {0xE9}, true)}) {
        const ComponentList comps = parse_componentdef_bytes("C", bytes);
        ASSERT_EQ(comps.size(), 1u);
        EXPECT_EQ(comps[0].component_name, CAFE);
    }
}

// Files are parsed in the buffer they are read into, one parser after the
// other; each reads in its own encoding whatever the one before was.
TEST(TextEncodings, OneParserReadsFileAfterFileInTheirEncodings)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Neighbouring files differ in encoding, so every parse follows one in another encoding.
    const std::string bytes[] = {
        latin("<?xml version='1.0' encoding='ISO-8859-1'?>", "\xE9"),
        latin("", "\xC3\xA9"),
        "\xFF\xFE" + utf16(HULL, {0xE9}, false),
        latin("<?xml version='1.0' encoding='windows-1252'?>", "\xE9"),
        utf16(HULL, {0xE9}, true),
        latin("", "\xC3\xA9"),
    };
    // A single parser is handed to every parse, so anything it kept from one file's encoding would
    // show up in the next.
    XmlBufferParser parser;
    // The second round reads the Latin-1 file again right after the UTF-8 file that ended the
    // first round.
    for (std::size_t round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < std::size(bytes); ++i) {
            const QString path = tmp.filePath(QString("ShipHulls_%1.xml").arg(i));
            write_file(path, bytes[i]);
            std::string problem;
            const HullList hulls = parse_shiphull_file(path.toStdString(), &problem, &parser);
            ASSERT_EQ(hulls.size(), 1u) << i << ": " << problem;
            EXPECT_EQ(hulls[0].label_extra, CAFE) << i;
            EXPECT_EQ(copy_of(hulls), COPY) << i;
        }
    }
}
