// Documents made to hurt the readers. Each must give the same result on
// every system and with every version of the XML library: the program
// itself refuses deep entity nesting and floods of attribute declarations,
// and leaves attributes that the file does not write out of its copies.

#include "core/data/analysis.h"
#include "core/data/readers.h"
#include "core/xml/xml_tree.h"
#include "core/xml/xml_writer.h"
#include "tests/support/test_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace tolvex;
using tolvex::test::write_file;

namespace {

constexpr std::string_view HEAD = "<?xml version='1.0' encoding='utf-8'?>\n";

// A ship hull file whose hull takes its DisplaySize and the attribute `size`
// from entity e{depth - 1}, which refers to e{depth - 2} and so on down to
// e0 = "7": references nested `depth` levels deep. `last_first` declares
// the entities in the opposite order (each refers to one declared later).
std::string entity_chain(int depth, bool last_first = false)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE HullList [\n";
    for (int k = 0; k < depth; ++k) {
        const int i = last_first ? depth - 1 - k : k;
        xml += "<!ENTITY e" + std::to_string(i) + " \"" + (i == 0 ? "7" : "&e" + std::to_string(i - 1) + ";") +
               "\">\n";
    }
    const std::string top = "&e" + std::to_string(depth - 1) + ";";
    return xml + "]>\n<HullList><ShipHull size=\"" + top + "\"><DisplaySize>" + top +
           "</DisplaySize></ShipHull></HullList>\n";
}

std::string hull_file(std::string_view declarations, std::string_view body)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE HullList [\n" + std::string(declarations) + "]>\n" +
           std::string(body);
}

std::string refusal(std::string_view xml)
{
    std::string problem;
    const HullList hulls = parse_shiphull_bytes("ShipHulls_Hostile.xml", xml, &problem);
    EXPECT_TRUE(hulls.empty());
    return problem;
}

} // namespace

TEST(HostileDocuments, EntityReferencesNestAtMost64LevelsDeep)
{
    for (const bool last_first : {false, true}) {
        SCOPED_TRACE(last_first ? "declared last first" : "declared in order");
        const HullList hulls = parse_shiphull_bytes("ShipHulls_Deep.xml", entity_chain(64, last_first));
        ASSERT_EQ(hulls.size(), 1u);
        EXPECT_EQ(hulls[0].original, 7);
        EXPECT_EQ(serialize_xml(*hulls[0].tree(), {}, "\n"),
                  std::string(HEAD) + "<HullList><ShipHull size=\"7\"><DisplaySize>7</DisplaySize></ShipHull></HullList>");

        for (const int depth : {65, 20'000}) {
            const std::string problem = refusal(entity_chain(depth, last_first));
            EXPECT_TRUE(problem.starts_with("XML error: entity references nested deeper than 64 levels at line "))
                << depth << ": " << problem;
        }
    }
    // Refused where the declaration that goes too deep stands, before any
    // reference is expanded.
    EXPECT_EQ(refusal(entity_chain(65)), "XML error: entity references nested deeper than 64 levels at line 67, column 14");
}

TEST(HostileDocuments, EntitiesThatReferToThemselvesAreRefusedWhenDeclared)
{
    for (const char* declarations : {"<!ENTITY a \"x&a;\">\n", "<!ENTITY a \"&b;\">\n<!ENTITY b \"&c;&a;\">\n<!ENTITY c \"c\">\n"}) {
        const std::string problem = refusal(hull_file(declarations, "<HullList/>"));
        EXPECT_TRUE(problem.starts_with("XML error: entity references nested deeper than 64 levels")) << problem;
    }
    // Character references and the predefined entities are no nesting.
    const HullList hulls = parse_shiphull_bytes(
        "ShipHulls_Refs.xml",
        hull_file("<!ENTITY a \"1&#38;#50;\">\n<!ENTITY b \"&a;&amp;&lt;\">\n",
                  "<HullList><ShipHull><Name>&b;</Name><DisplaySize>3</DisplaySize></ShipHull></HullList>"));
    ASSERT_EQ(hulls.size(), 1u);
    EXPECT_EQ(hulls[0].label_extra, "12&<");
}

// 4,000 attribute defaults declared for ShipHull, 3,000 ship hulls: the
// copy holds the attributes that the source writes, in their order, and
// nothing that the declaration adds.
TEST(HostileDocuments, AttributesThatTheFileDoesNotWriteStayOutOfTheCopy)
{
    std::string declarations = "<!ATTLIST ShipHull\n";
    for (int i = 0; i < 4'000; ++i)
        declarations += "  d" + std::to_string(i) + " CDATA \"default\"\n";
    declarations += "  b CDATA \"B\" a CDATA \"A\">\n";
    std::string body = "<HullList>";
    for (int i = 0; i < 3'000; ++i)
        body += "\n  <ShipHull a=\"" + std::to_string(i) + "\" d7=\"own\"><DisplaySize>" + std::to_string(i % 90 + 10) +
                "</DisplaySize></ShipHull>";
    body += "\n</HullList>";

    const HullList hulls = parse_shiphull_bytes("ShipHulls_Defaults.xml", hull_file(declarations, body));
    ASSERT_EQ(hulls.size(), 3'000u);
    EXPECT_EQ(serialize_xml(*hulls[0].tree(), {}, "\n"), std::string(HEAD) + body);
}

TEST(HostileDocuments, AttributeDeclarationsAreBoundedAt10000)
{
    const auto declarations = [](int count) {
        std::string out = "<!ATTLIST ShipHull\n";
        for (int i = 0; i < count; ++i)
            out += " a" + std::to_string(i) + " CDATA #IMPLIED\n";
        return out + ">\n";
    };
    const std::string body = "<HullList><ShipHull><DisplaySize>4</DisplaySize></ShipHull></HullList>";
    EXPECT_EQ(parse_shiphull_bytes("ShipHulls_Many.xml", hull_file(declarations(10'000), body)).size(), 1u);
    EXPECT_EQ(refusal(hull_file(declarations(10'001), body)),
              "XML error: more than 10,000 attribute declarations at line 10004, column 15");
}

// A high surrogate that no low surrogate follows is no character: refused
// where it stands, read from memory or from a file, in either byte order.
TEST(HostileDocuments, Utf16WithABrokenSurrogatePairIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::u16string before = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<HullList><ShipHull><Name>";
    const std::u16string after = u"</Name><DisplaySize>12</DisplaySize></ShipHull></HullList>\n";
    for (const bool big_endian : {false, true})
        for (const char16_t next : {u'A', char16_t(0xD800), u'<'}) {
            SCOPED_TRACE(std::string(big_endian ? "big" : "little") + " endian, then " + std::to_string(next));
            std::string bytes;
            for (const std::u16string& part : {std::u16string(1, char16_t(0xFEFF)) + before,
                                               std::u16string{char16_t(0xD800), next}, after})
                for (const char16_t unit : part) {
                    bytes += static_cast<char>(big_endian ? unit >> 8 : unit & 0xFF);
                    bytes += static_cast<char>(big_endian ? unit & 0xFF : unit >> 8);
                }
            const std::string expected = "XML error: not well-formed (invalid token) at line 2, column 27";
            EXPECT_EQ(refusal(bytes), expected);
            const QString path = dir.filePath("ShipHulls_Utf16.xml");
            write_file(path, QByteArray::fromStdString(bytes));
            std::string problem;
            EXPECT_TRUE(parse_shiphull_file(path.toStdString(), &problem).empty());
            EXPECT_EQ(problem, expected);
        }
}

// The analysis reads its files on several threads: the deepest nesting the
// readers accept, of elements and of entity references, fits their stacks.
TEST(HostileDocuments, DeepestAcceptedNestingReadsOnTheReaderThreads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int levels = 1'000'000;
    write_file(dir.filePath("ShipHulls_A.xml"), QByteArray("<HullList><ShipHull><DisplaySize>5</DisplaySize>") +
                                                    QByteArray("<e>").repeated(levels) +
                                                    QByteArray("</e>").repeated(levels) + "</ShipHull></HullList>");
    for (const char* name : {"ShipHulls_B.xml", "ShipHulls_C.xml", "ShipHulls_D.xml"})
        write_file(dir.filePath(name), QByteArray::fromStdString(entity_chain(64)));

    const auto files = find_data_files(dir.path().toStdString());
    ASSERT_TRUE(files);
    const AnalysisResult result = read_data_files(*files);
    EXPECT_TRUE(result.problems.empty());
    ASSERT_EQ(result.hulls.size(), 4u);
    EXPECT_EQ(result.hulls[0].original, 5);
    EXPECT_EQ(result.hulls[3].original, 7);
}
