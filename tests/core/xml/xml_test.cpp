// XML element tree: lossy UTF-8 decoding, parsing and the output form.

#include "core/xml/utf8.h"
#include "core/xml/xml_tree.h"
#include "core/xml/xml_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace tolvex;

namespace {

std::string roundtrip(std::string_view text, std::string_view line_end = "\n")
{
    std::string error;
    auto doc = parse_xml(decode_utf8_lossy(text), &error);
    EXPECT_TRUE(doc) << error;
    return doc ? serialize_xml(*doc, {}, line_end) : std::string();
}

std::vector<XmlElement> children_of(XmlElement e)
{
    return std::vector<XmlElement>(e.children().begin(), e.children().end());
}

} // namespace

TEST(Utf8Decode, ReplacesEachMaximalInvalidSubpart)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xEF\xBB\xBF<a/>", "<a/>"},                            // byte-order mark dropped
        {"caf\xC3\xA9", "caf\xC3\xA9"},                          // valid two-byte sequence kept
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},                      // never a lead byte
        {"a\xC3" "b", "a\xEF\xBF\xBD" "b"},                      // lead without continuation
        {"\xE2\x82", "\xEF\xBF\xBD"},                            // truncated three-byte: one replacement
        {"\xE2\x82" "A", "\xEF\xBF\xBD" "A"},
        {"\xF0\x9F\x98", "\xEF\xBF\xBD"},                        // truncated four-byte: one replacement
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                // overlong: two replacements
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate: three
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
        {"\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},                // stray continuations: one each
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                // valid emoji
    };
    for (const auto& c : cases) EXPECT_EQ(decode_utf8_lossy(c.in), c.out) << c.in;
}

TEST(Utf8Decode, ValidTextIsNotCopied)
{
    std::string storage;
    const std::string valid = "\xEF\xBB\xBF<r>caf\xC3\xA9</r>";
    const std::string_view text = utf8_text(valid, storage);
    EXPECT_EQ(text, "<r>caf\xC3\xA9</r>");
    EXPECT_EQ(text.data(), valid.data() + 3);  // a view into the bytes, less the mark

    const std::string invalid = "\xEF\xBB\xBF<r>a\xFF</r>";
    EXPECT_EQ(utf8_text(invalid, storage), "<r>a\xEF\xBF\xBD</r>");
    EXPECT_EQ(utf8_length("a\xC2\xB7\xE2\x86\x92"), 3u);
}

TEST(XmlParse, KeepsTextTailsAttributeOrderAndDropsComments)
{
    auto doc = parse_xml("<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<r b=\"2\" a=\"1\">\n  <!-- note -->\n  <x>1</x>\n  <?pi data?><y/>tail</r>\n");
    ASSERT_TRUE(doc);
    const XmlElement r = doc->root();
    ASSERT_EQ(r.attrs().size(), 2u);
    EXPECT_EQ(r.attrs()[0].name.local, "b");
    EXPECT_EQ(r.attrs()[1].name.local, "a");
    EXPECT_EQ(r.attrs()[1].value, "1");
    EXPECT_EQ(r.text(), "\n  \n  ");  // the white space on both sides of the comment stays
    const std::vector<XmlElement> children = children_of(r);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].text(), "1");
    EXPECT_EQ(children[0].tail(), "\n  ");
    EXPECT_EQ(children[1].tail(), "tail");
    EXPECT_EQ(r.first_child("y"), children[1]);
}

TEST(XmlParse, AttributesOfEveryElementReadBackInSmallAndLargeDocuments)
{
    // A small document is kept in one block, a large one in blocks of its
    // own: elements with none, one or several attributes, nested and side
    // by side, read back alike in both.
    for (const int count : {3, 40, 7000}) {
        std::string xml = "<r>";
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            xml += "<e";
            for (int a = 0; a < i % 4; ++a) xml += " a" + std::to_string(a) + "=\"" + n + "." + std::to_string(a) + "\"";
            xml += ">" + n + (i % 5 == 0 ? "<in k=\"" + n + "\"/>" : "") + "</e>";
        }
        xml += "</r>";
        const auto doc = parse_xml(xml);
        ASSERT_TRUE(doc) << count;
        EXPECT_TRUE(doc->root().attrs().empty());
        const std::vector<XmlElement> elements = children_of(doc->root());
        ASSERT_EQ(elements.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            const XmlElement e = elements[i];
            ASSERT_EQ(e.text(), n);
            ASSERT_EQ(e.attrs().size(), static_cast<std::size_t>(i % 4)) << count << " " << i;
            for (int a = 0; a < i % 4; ++a) {
                ASSERT_EQ(e.attrs()[a].name.local, "a" + std::to_string(a));
                ASSERT_EQ(e.attrs()[a].value, n + "." + std::to_string(a));
            }
            const XmlElement inner = e.first_child("in");
            ASSERT_EQ(bool(inner), i % 5 == 0);
            if (inner) ASSERT_EQ(inner.attrs()[0].value, n);
        }
    }
}

TEST(XmlParse, TextsOfAnyLengthAndKindReadBack)
{
    // Around the sizes at which texts are stored differently: lengths of one
    // byte or more, white space kept aside, indentation shared.
    std::vector<std::string> texts;
    for (std::size_t n : {1, 2, 127, 128, 255, 256, 257, 16383, 16384, 70000}) {
        texts.push_back(std::string(n, 'x'));
        texts.push_back(std::string(n, ' '));
        texts.push_back("\n" + std::string(n - 1, ' '));
        texts.push_back(std::string(n - 1, '\t') + "y");
    }
    std::string xml = "<r>";
    for (const std::string& t : texts) xml += "<e a=\"" + t + "\">" + t + "<!-- c -->" + t + "</e>" + t + "&#10;" + t;
    xml += "</r>";
    auto doc = parse_xml(xml);
    ASSERT_TRUE(doc);
    const std::vector<XmlElement> elements = children_of(doc->root());
    ASSERT_EQ(elements.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        std::string value = t;  // attribute values have their white space normalised
        for (char& c : value) c = c == '\n' || c == '\t' ? ' ' : c;
        EXPECT_EQ(elements[i].attrs()[0].value, value) << i;
        EXPECT_EQ(elements[i].text(), t + t) << i;
        EXPECT_EQ(elements[i].tail(), t + "\n" + t) << i;
    }
}

TEST(XmlParse, OneBufferParserReadsTextAfterText)
{
    // Each text parses as parse_xml parses it, whatever came before: the
    // names that texts read by one parser share are numbered by their first
    // use in all of them, but a document's namespaces are still declared in
    // the order of their first use in it, and a table that grew large is
    // not shared further. Texts of a few megabytes are read into a buffer
    // that starts at a large page, before and after small ones and one that
    // fails, by a parser told the largest text to come and by one that is not.
    std::string many_names = "<r>";
    for (int i = 0; i < 5000; ++i)
        many_names += "<n" + std::to_string(i) + "/>";
    many_names += "</r>";
    std::string large = "<r>";
    while (large.size() < (std::size_t{5} << 20))
        large += "\n  <ShipHull><DisplaySize>" + std::to_string(large.size()) + "</DisplaySize></ShipHull>";
    const std::string texts[] = {
        large + "\n</r>",
        "<r xmlns=\"urn:a\"><x>1</x></r>",
        "<r>\n  <a></b>",
        "<q:r xmlns:q=\"urn:q\"><y a=\"v\">2</y></q:r>",
        "",
        "<r><z/></r>",
        "<a:r xmlns:a=\"urn:a\" xmlns:b=\"urn:b\"><b:x b:k=\"1\"/></a:r>",
        "<b:r xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" a:k=\"2\"><a:x/><x/></b:r>",
        many_names,
        "<r><n1 q:k=\"3\" xmlns:q=\"urn:q\"/><n4999/></r>",
        large + "</x>",
        "<r><z/></r>",
        large.substr(0, 3 << 20) + "</r>",
    };
    for (const bool told_largest : {false, true}) {
        XmlBufferParser parser;
        if (told_largest) parser.expect(texts[0].size());
        for (const std::string& text : texts) {
            const std::string_view shown = std::string_view(text).substr(0, 60);
            char* buffer = parser.buffer(text.size());
            ASSERT_NE(buffer, nullptr);
#if defined(__linux__)
            if (text.size() >= LARGE_PAGE)
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % LARGE_PAGE, 0u) << shown;
#endif
            std::copy(text.begin(), text.end(), buffer);
            std::string error, expected_error;
            const auto doc = parser.parse(text.size(), &error);
            const auto expected = parse_xml(text, &expected_error);
            EXPECT_EQ(error, expected_error) << shown;
            ASSERT_EQ(doc != nullptr, expected != nullptr) << shown;
            if (doc) EXPECT_EQ(serialize_xml(*doc), serialize_xml(*expected));
        }
    }
}

// A text larger than the pieces the parser is fed with reads whole; an
// error after the first piece is placed where it stands.
TEST(XmlParse, TextsLargerThanOnePieceReadWhole)
{
    const std::string item = "<item a=\"1\">text</item>";
    const std::size_t count = (std::size_t{72} << 20) / item.size();
    std::string text = "<r>";
    text.reserve(count * item.size() + 16);
    for (std::size_t i = 0; i < count; ++i)
        text += item;
    const auto doc = parse_xml(text + "</r>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->element_count(), count + 1);
    // The records of a document this large lie in many blocks backed by
    // large pages; the last reads back like the first.
    for (const std::size_t i : {std::size_t{1}, count}) {
        const XmlElement e = doc->element(i);
        EXPECT_EQ(e.text(), "text") << i;
        const auto attrs = e.attrs();
        ASSERT_EQ(std::distance(attrs.begin(), attrs.end()), 1) << i;
        EXPECT_EQ((*attrs.begin()).value, "1") << i;
    }
    std::string error;
    EXPECT_FALSE(parse_xml(text + "</x>", &error));
    EXPECT_EQ(error, "mismatched tag at line 1, column " + std::to_string(text.size() + 3));
}

TEST(XmlParse, NamespacedNamesNeverMatchPlainNames)
{
    auto doc = parse_xml("<r xmlns=\"urn:a\"><ShipHull/></r>");
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->root().first_child("ShipHull"));
    EXPECT_EQ(children_of(doc->root())[0].name().ns, "urn:a");
}

TEST(XmlParse, RefusesBrokenAndHostileDocuments)
{
    const char* bad[] = {
        "",
        "<r><a></r>",
        "<r/><second/>",
        "<r>&undefined;</r>",
        // external entity: never loaded
        "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>",
    };
    for (const char* text : bad) EXPECT_FALSE(parse_xml(text)) << text;

    // Entity amplification is stopped by the parser's protection.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY l0 \"lollollollollollollollollollol\">";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><r>&l9;</r>";
    std::string error;
    EXPECT_FALSE(parse_xml(laughs, &error));
    EXPECT_FALSE(error.empty());
}

TEST(XmlParse, DeclaredEncodingIsIgnored)
{
    // The bytes are UTF-8 whatever the declaration says.
    auto doc = parse_xml("<?xml version='1.0' encoding='ISO-8859-1'?><r>caf\xC3\xA9</r>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root().text(), "caf\xC3\xA9");
}

TEST(XmlWrite, OutputForm)
{
    struct Case {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"declaration, no line break after the root",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r>x</r>\n",
         "<?xml version='1.0' encoding='utf-8'?>\n<r>x</r>"},
        {"empty elements in the short form",
         "<r><a></a><b k=\"v\"></b><c>  </c></r>",
         "<?xml version='1.0' encoding='utf-8'?>\n<r><a /><b k=\"v\" /><c>  </c></r>"},
        {"text escaping keeps quotes",
         "<r>a &amp; b &lt; c &gt; d \"q\" 'a'</r>",
         "<?xml version='1.0' encoding='utf-8'?>\n<r>a &amp; b &lt; c &gt; d \"q\" 'a'</r>"},
        {"attribute escaping",
         "<r a=\"&quot;x&quot; &amp; &lt;y&gt; 'z'\" b=\"1&#13;&#10;2&#9;3\"/>",
         "<?xml version='1.0' encoding='utf-8'?>\n<r a=\"&quot;x&quot; &amp; &lt;y&gt; 'z'\" b=\"1&#13;&#10;2&#09;3\" />"},
        {"character references, entities and CDATA become characters",
         "<!DOCTYPE r [<!ENTITY who \"World\">]><r>&#65;&#x42; &who; <![CDATA[<raw> & ]]></r>",
         "<?xml version='1.0' encoding='utf-8'?>\n<r>AB World &lt;raw&gt; &amp; </r>"},
        {"a comment line leaves its indentation",
         "<r>\n  <!-- gone -->\n  <a>1</a>\n</r>",
         "<?xml version='1.0' encoding='utf-8'?>\n<r>\n  \n  <a>1</a>\n</r>"},
        {"comments and processing instructions outside the root dropped",
         "<!-- head --><?pi x?><r/><!-- tail -->",
         "<?xml version='1.0' encoding='utf-8'?>\n<r />"},
        {"non-ASCII written as is",
         "<r n=\"\xC3\xBC\">\xE2\x86\x92</r>",
         "<?xml version='1.0' encoding='utf-8'?>\n<r n=\"\xC3\xBC\">\xE2\x86\x92</r>"},
        {"CR LF input becomes LF",
         "<r>\r\n  <a>1</a>\r\n</r>",
         "<?xml version='1.0' encoding='utf-8'?>\n<r>\n  <a>1</a>\n</r>"},
        {"invalid bytes become U+FFFD",
         "<r>a\xFF" "b</r>",
         "<?xml version='1.0' encoding='utf-8'?>\n<r>a\xEF\xBF\xBD" "b</r>"},
        {"BOM accepted, not written",
         "\xEF\xBB\xBF<r/>",
         "<?xml version='1.0' encoding='utf-8'?>\n<r />"},
    };
    for (const auto& c : cases) EXPECT_EQ(roundtrip(c.in), c.out) << c.name;
}

TEST(XmlWrite, NamespacesRebuiltOnTheRoot)
{
    struct Case {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"unused xsd declaration dropped, xsi kept",
         "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><a xsi:nil=\"true\"/></r>",
         "<?xml version='1.0' encoding='utf-8'?>\n"
         "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><a xsi:nil=\"true\" /></r>"},
        {"default namespace gets ns0, others numbered in order of use, sorted by prefix",
         "<r xmlns=\"urn:a\" xmlns:q=\"urn:q\" k=\"1\"><q:b/><c xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xs:t=\"x\"/></r>",
         "<?xml version='1.0' encoding='utf-8'?>\n"
         "<ns0:r xmlns:ns0=\"urn:a\" xmlns:ns1=\"urn:q\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" k=\"1\">"
         "<ns1:b /><ns0:c xs:t=\"x\" /></ns0:r>"},
        {"xsi counts when numbering later namespaces; xml never declared",
         "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"t\" xml:lang=\"en\">"
         "<p:a xmlns:p=\"urn:p\"/></r>",
         "<?xml version='1.0' encoding='utf-8'?>\n"
         "<r xmlns:ns1=\"urn:p\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"t\" xml:lang=\"en\">"
         "<ns1:a /></r>"},
    };
    for (const auto& c : cases) EXPECT_EQ(roundtrip(c.in), c.out) << c.name;
}

TEST(XmlWrite, LineEndIsAParameterAndOverridesReplaceText)
{
    auto doc = parse_xml("<r>\n  <a>1</a>\n  <b/>\n</r>");
    ASSERT_TRUE(doc);
    const std::vector<XmlElement> children = children_of(doc->root());
    TextOverrides overrides{{children[1], "2"}, {children[0], "7"}};
    EXPECT_EQ(serialize_xml(*doc, overrides, "\r\n"),
              "<?xml version='1.0' encoding='utf-8'?>\r\n<r>\r\n  <a>7</a>\r\n  <b>2</b>\r\n</r>");
    // The document itself is unchanged.
    EXPECT_EQ(serialize_xml(*doc, {}, "\n"), "<?xml version='1.0' encoding='utf-8'?>\n<r>\n  <a>1</a>\n  <b />\n</r>");
}

TEST(XmlParse, ManyNamesAndLargeSubtreesReadBackAndWrite)
{
    // Past the 32,767 names and the subtrees of 65,534 elements that an
    // element's record holds itself, the rest are listed apart.
    std::string in = "<r>", out = "<r>";
    constexpr int names = 40'000;
    for (int i = 0; i < names; ++i) {
        const std::string n = std::to_string(i);
        const std::string attr = i % 3 ? "" : " a=\"" + n + "\"";
        in += "<n" + n + attr + ">" + n + "</n" + n + ">";
        out += "<n" + n + attr + ">" + n + "</n" + n + ">";
    }
    const int sizes[] = {65'534, 65'535, 65'536, 70'000};
    for (const int size : sizes) {
        in += "<s k=\"" + std::to_string(size) + "\">";
        out += "<s k=\"" + std::to_string(size) + "\">";
        for (int k = 1; k < size; ++k) {
            in += "<c></c>";
            out += "<c />";
        }
        in += "</s>";
        out += "</s>";
    }
    in += "</r>";
    out += "</r>";

    std::string error;
    auto doc = parse_xml(in, &error);
    ASSERT_TRUE(doc) << error;
    const std::vector<XmlElement> children = children_of(doc->root());
    ASSERT_EQ(children.size(), names + std::size(sizes));
    for (int i = 0; i < names; ++i) {
        const XmlElement e = children[i];
        ASSERT_EQ(e.name().local, "n" + std::to_string(i));
        ASSERT_EQ(e.text(), std::to_string(i));
        ASSERT_EQ(e.attrs().size(), i % 3 ? 0u : 1u) << i;
        if (i % 3 == 0) {
            ASSERT_EQ(e.attrs()[0].value, std::to_string(i));
        }
    }
    for (std::size_t k = 0; k < std::size(sizes); ++k) {
        const XmlElement s = children[names + k];
        EXPECT_EQ(doc->subtree_end(s.ordinal()) - s.ordinal(), static_cast<std::uint32_t>(sizes[k]));
        EXPECT_EQ(s.attrs()[0].value, std::to_string(sizes[k]));
        EXPECT_EQ(std::distance(s.children().begin(), s.children().end()), sizes[k] - 1);
    }
    EXPECT_EQ(doc->subtree_end(0), doc->element_count());
    EXPECT_EQ(serialize_xml(*doc, {}, "\n"), "<?xml version='1.0' encoding='utf-8'?>\n" + out);
}

TEST(XmlDeep, MillionLevelsReadWrittenAndFreedWithoutRecursion)
{
    constexpr int depth = 1'000'000;
    std::string text;
    text.reserve(depth * 7 + 16);
    for (int i = 0; i < depth; ++i) text += "<a>";
    text += "x";
    for (int i = 0; i < depth; ++i) text += "</a>";
    auto doc = parse_xml(text);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->element_count(), static_cast<std::size_t>(depth));
    std::string out = serialize_xml(*doc);
    EXPECT_EQ(out.size(), std::string("<?xml version='1.0' encoding='utf-8'?>").size() + PLATFORM_LINE_END.size()
                              + text.size());
    doc.reset();  // destruction must not recurse either
}
