// Ship hull and component definition readers, comment names, file names.

#include "core/data/comment_names.h"
#include "core/data/readers.h"
#include "core/sys/platform.h"
#include "core/xml/xml_writer.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tolvex;
using tolvex::test::write_file;

namespace {

// Fixture folder from the build-time TOLVEX_FIXTURES macro, with a trailing slash so file names
// can be appended directly; the worked-example tests compare filepath() with exactly WORKED +
// name, so this spelling must reach the reader unchanged.
const std::string WORKED = std::string(TOLVEX_FIXTURES) + "/worked_example/";

// Wraps `inner` in an XML declaration and a HullList root, each on its own line, so a case only
// has to supply its ShipHull elements.
std::string hulls_xml(const std::string& inner)
{
    return "<?xml version=\"1.0\"?>\n<HullList>\n" + inner + "\n</HullList>\n";
}

// Same as hulls_xml, with a ComponentList root.
std::string comps_xml(const std::string& inner)
{
    return "<?xml version=\"1.0\"?>\n<ComponentList>\n" + inner + "\n</ComponentList>\n";
}

// Builds one ComponentDefinition as id_part, then extra, then BodyScaling. The order matters for
// comment names: a comment written into id_part sits right after the ComponentId, while `extra`
// lands between the id and BodyScaling (e.g. "<Name>After</Name>").
std::string comp_element(const std::string& id_part, const std::string& scaling, const std::string& extra = "")
{
    return "<ComponentDefinition>" + id_part + extra + "<BodyScaling>" + scaling +
           "</BodyScaling></ComponentDefinition>\n";
}

// Collects component_name in list order; the component tests compare these strings because they
// show which name source won: Name, an id comment or the "ID n" fallback.
std::vector<std::string> labels_of(const ComponentList& list)
{
    std::vector<std::string> out;
    for (const auto& e : list)
        out.push_back(e.component_name);
    return out;
}

} // namespace

TEST(ReaderWorkedExample, ShipHulls)
{
    const HullList hulls = parse_shiphull_file(WORKED + "ShipHulls_Test.xml");
    // Three hulls are expected, and the pairs below are checked in file order, so a skipped or
    // reordered hull fails on the index as well.
    ASSERT_EQ(hulls.size(), 3u);
    const std::vector<std::pair<std::string, Whole>> expected = {
        {"Escort \u00B7 Alpha", 15}, {"Frigate", 21}, {"Probe", 3}};
    for (std::size_t i = 0; i < hulls.size(); ++i) {
        const HullEntry& e = hulls[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.label_extra, expected[i].first);
        // label() is the file name, " / ", then label_extra.
        EXPECT_EQ(e.label(), "ShipHulls_Test.xml / " + expected[i].first);
        EXPECT_EQ(e.original, expected[i].second);
        EXPECT_EQ(e.filename(), "ShipHulls_Test.xml");
        // filepath() keeps the path exactly as it was handed to the reader.
        EXPECT_EQ(e.filepath(), WORKED + "ShipHulls_Test.xml");
        ASSERT_TRUE(e.elem);
        // Each entry points at its own DisplaySize element inside the parsed document.
        EXPECT_TRUE(e.elem.is("DisplaySize"));
        // All entries of one file share one parsed tree, compared by pointer with the first
        // entry's.
        EXPECT_EQ(e.tree(), hulls[0].tree());
        // Fresh entries carry no new value, no manual flag and the New status.
        EXPECT_FALSE(e.new_value);
        EXPECT_FALSE(e.manual);
        EXPECT_EQ(e.status, EntryStatus::New);
    }
    // original is 21 while the element still holds " 21 ": the number is taken from the trimmed
    // text, but the element keeps its whitespace.
    EXPECT_EQ(hulls[1].elem.text(), " 21 ");  // the element as read, untrimmed
}

TEST(ReaderWorkedExample, ComponentDefinitions)
{
    const ComponentList comps = parse_componentdef_file(WORKED + "ComponentDefinitions_Test.xml");
    ASSERT_EQ(comps.size(), 3u);

    EXPECT_EQ(comps[0].component_id, 12);
    EXPECT_EQ(comps[0].component_name, "Test Beam A");
    // label() uses the shortened name ("ComponentDefinitions_" becomes "Comp.Def._"), while
    // filename() below keeps the full name.
    EXPECT_EQ(comps[0].label(), "Comp.Def._Test.xml / Test Beam A");
    EXPECT_EQ(comps[0].x_orig, 0.75);
    EXPECT_EQ(comps[0].y_orig, 1.0);
    ASSERT_TRUE(comps[0].x_elem);
    EXPECT_EQ(comps[0].x_elem.text(), "0.75");
    ASSERT_TRUE(comps[0].y_elem);
    EXPECT_EQ(comps[0].y_elem.text(), "1.0");

    EXPECT_EQ(comps[1].component_id, 13);
    EXPECT_EQ(comps[1].component_name, "Test Gun B");
    EXPECT_EQ(comps[1].x_orig, 2.25);
    // An X without a Y still gives an entry; y_orig and y_elem are both empty.
    EXPECT_FALSE(comps[1].y_orig);
    EXPECT_FALSE(comps[1].y_elem);

    EXPECT_EQ(comps[2].component_id, -1);
    // With no usable name, the label falls back to "ID " followed by the id.
    EXPECT_EQ(comps[2].component_name, "ID -1");
    EXPECT_EQ(comps[2].label(), "Comp.Def._Test.xml / ID -1");
    EXPECT_EQ(comps[2].x_orig, 1.0);
    EXPECT_EQ(comps[2].y_orig, 1.0);

    for (const auto& e : comps) {
        EXPECT_EQ(e.filename(), "ComponentDefinitions_Test.xml");
        EXPECT_EQ(e.tree(), comps[0].tree());
        EXPECT_FALSE(e.x_new);
        EXPECT_FALSE(e.y_new);
        EXPECT_FALSE(e.manual);
        EXPECT_EQ(e.status, EntryStatus::New);
    }
}

TEST(ReaderExamples, ExampleFolderReads)
{
    const std::string dir = std::string(TOLVEX_EXAMPLES) + "/";
    const HullList hulls = parse_shiphull_file(dir + "ShipHulls_Example.xml");
    const ComponentList comps = parse_componentdef_file(dir + "ComponentDefinitions_Example.xml");
    EXPECT_EQ(hulls.size(), 6u);
    EXPECT_EQ(comps.size(), 6u);
    // Names come in file order; "ID 105" is the id fallback.
    EXPECT_EQ(labels_of(comps), (std::vector<std::string>{"Pulse Laser", "Ion Cannon", "Flak Battery",
                                                          "Torpedo Rack", "ID 105", "Shield Projector"}));
}

TEST(ReaderFiles, UnreadableFilesGiveNoEntries)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string root = tmp.path().toStdString();
    ASSERT_TRUE(QDir(tmp.path()).mkdir("ShipHulls_Folder.xml"));
    EXPECT_TRUE(parse_shiphull_file(root + "/ShipHulls_Missing.xml").empty());
    EXPECT_TRUE(parse_shiphull_file(root + "/ShipHulls_Folder.xml").empty());
    // The component reader is pointed at the same folder and must also return nothing.
    EXPECT_TRUE(parse_componentdef_file(root + "/ShipHulls_Folder.xml").empty());

    QFile locked(tmp.filePath("ShipHulls_Locked.xml"));
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.write(hulls_xml("<ShipHull><DisplaySize>5</DisplaySize></ShipHull>").c_str());
    locked.close();
    // An empty permission set clears every permission bit of the file.
    locked.setPermissions(QFileDevice::Permissions());
    // The reader is only checked when the test itself cannot open the file; if opening still
    // works, nothing about the reader is asserted.
    if (!locked.open(QIODevice::ReadOnly)) {  // running as root reads it anyway
        EXPECT_TRUE(parse_shiphull_file(locked.fileName().toStdString()).empty());
    }
}

TEST(ReaderFiles, DecodingReplacesInvalidBytesAndAcceptsByteOrderMark)
{
    // A UTF-8 byte order mark, then a Name holding the single byte 0xFF, which is no valid UTF-8.
    const std::string bytes = "\xEF\xBB\xBF" + hulls_xml("<ShipHull><Name>Bad\xFFName</Name>"
                                                         "<DisplaySize>4</DisplaySize></ShipHull>");
    // The path only names the entries: filename() is its part after the last slash, and nothing is
    // read from disk.
    const HullList hulls = parse_shiphull_bytes("x/ShipHulls_A.xml", bytes);
    ASSERT_EQ(hulls.size(), 1u);
    // The bad byte becomes U+FFFD and the hull is kept; the byte order mark does not stop the
    // parse.
    EXPECT_EQ(hulls[0].label_extra, "Bad\uFFFDName");
    EXPECT_EQ(hulls[0].filename(), "ShipHulls_A.xml");
}

// The entries of a file point to one record of it: the path as the reader
// was given it (here not the listed one), its name, the file as read and the
// document, which lives as long as any entry that points to it does.
TEST(ReaderFiles, EntriesOfAFileShareOneRecordOfIt)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QDir(tmp.path()).mkdir("sub"));
    const std::string xml = hulls_xml("<ShipHull><Name>A</Name><DisplaySize>5</DisplaySize></ShipHull>"
                                      "<ShipHull><Name>B</Name><DisplaySize> 7 </DisplaySize></ShipHull>");
    write_file(tmp.filePath("ShipHulls_A.xml"), xml);
    // The path goes through sub/.., so it is spelled differently from the resolved listed_path
    // checked below.
    const std::string given = tmp.path().toStdString() + "/sub/../ShipHulls_A.xml";

    HullList hulls = parse_shiphull_file(given);
    ASSERT_EQ(hulls.size(), 2u);
    // Both entries hold the same file record.
    EXPECT_EQ(hulls[0].file, hulls[1].file);
    ASSERT_NE(hulls[0].tree(), nullptr);
    EXPECT_EQ(hulls[0].filepath(), given);
    EXPECT_EQ(hulls[0].filename(), "ShipHulls_A.xml");
    ASSERT_NE(hulls[0].source(), nullptr);
    // listed_path is the resolved folder, the platform separator and the name, unlike filepath(),
    // which keeps the given spelling.
    EXPECT_EQ(hulls[0].source()->listed_path,
              resolved_path(tmp.path().toStdString()) + PREFERRED_SEPARATOR + "ShipHulls_A.xml");

    // A copy of one entry outlives the list: it keeps the document alive, so its element still
    // reads " 7 " and the tree serializes with the original markup.
    const HullEntry kept = hulls[1];
    hulls.clear();
    EXPECT_EQ(kept.elem.text(), " 7 ");
    EXPECT_NE(serialize_xml(*kept.tree(), {}, "\n").find("<Name>B</Name><DisplaySize> 7 </DisplaySize>"),
              std::string::npos);

    // Entries read from memory have no source record (source() is null) but still share a
    // document.
    const HullList from_bytes = parse_shiphull_bytes("x/ShipHulls_A.xml", xml);
    ASSERT_EQ(from_bytes.size(), 2u);
    EXPECT_EQ(from_bytes[0].file, from_bytes[1].file);
    EXPECT_EQ(from_bytes[0].filepath(), "x/ShipHulls_A.xml");
    EXPECT_EQ(from_bytes[0].filename(), "ShipHulls_A.xml");
    EXPECT_EQ(from_bytes[0].source(), nullptr);
    EXPECT_NE(from_bytes[0].tree(), nullptr);

    // An entry made by hand: its file's record holds a name only.
    for (const char* path : {"ShipHulls_B.xml", "a/b/ShipHulls_B.xml"}) {
        // A record built from a path alone: name() is the part after the last slash, and there is
        // neither a source nor a document.
        const EntryFile file(path, std::nullopt);
        EXPECT_EQ(file.path(), path);
        EXPECT_EQ(file.name(), "ShipHulls_B.xml");
        EXPECT_EQ(file.source(), nullptr);
        EXPECT_EQ(file.document(), nullptr);
    }
    // A default entry has no file record; its accessors give empty strings and null pointers.
    const HullEntry none;
    EXPECT_EQ(none.filepath(), "");
    EXPECT_EQ(none.filename(), "");
    EXPECT_EQ(none.tree(), nullptr);
    EXPECT_EQ(none.source(), nullptr);
}

TEST(ReaderFiles, FilesReadLikeTheirBytes)
{
    // Files are parsed where they are read; what comes out must not differ
    // from reading the same bytes from memory.
    const std::string unnamed = comps_xml("<ComponentDefinition><ComponentId>7</ComponentId><!-- Gun Mk 2 -->"
                                          "<BodyScaling><X>1.5</X></BodyScaling></ComponentDefinition>");
    const std::string bom = "\xEF\xBB\xBF";
    // Cases include an empty text, a lone or doubled byte order mark, an invalid byte in a sibling
    // element, mismatched tags, 300 leading spaces and a declared ISO-8859-1 encoding. A problem
    // that shows up near the start or late in a file must be reported the same way by both
    // readers.
    const std::string cases[] = {
        "",
        bom,
        unnamed,
        bom + unnamed,
        bom + bom + unnamed,
        bom + "<ComponentList>\n<x>\xFF</x>" + unnamed.substr(unnamed.find("<Comp", 30)),
        bom + "<ComponentList>\n  <a></b>",
        "<ComponentList>\n\xFF<a></b>",
        std::string(300, ' ') + unnamed,
        // Another encoding than UTF-8, read in the parser's buffer or not.
        "<?xml version='1.0' encoding='ISO-8859-1'?><ComponentList><ComponentDefinition><ComponentId>7"
        "</ComponentId><!-- Gun \xE9 --><BodyScaling><X>1.5</X></BodyScaling></ComponentDefinition></ComponentList>",
        "<?xml version='1.0' encoding='ISO-8859-1'?><ComponentList><x>\xE9<y></x>",
        unnamed + "<!-- \xE9 -->",
    };
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // One path is reused; each round overwrites the file with that case's bytes.
    const std::string path = tmp.filePath("ComponentDefinitions_T.xml").toStdString();
    for (const std::string& bytes : cases) {
        write_file(QString::fromStdString(path), bytes);
        std::string file_problem, bytes_problem;
        // Each reader reports its problem text through the out-pointer; the file and memory
        // readers must agree on it and on the entries.
        const ComponentList from_file = parse_componentdef_file(path, &file_problem);
        const ComponentList from_bytes = parse_componentdef_bytes(path, bytes, &bytes_problem);
        EXPECT_EQ(file_problem, bytes_problem) << bytes;
        EXPECT_EQ(labels_of(from_file), labels_of(from_bytes)) << bytes;
        ASSERT_EQ(from_file.size(), from_bytes.size());
        // x_orig is compared as well, because equal labels alone would not show a misread number.
        for (std::size_t i = 0; i < from_file.size(); ++i)
            EXPECT_EQ(from_file[i].x_orig, from_bytes[i].x_orig);
    }
}

TEST(ReaderShipHulls, Cases)
{
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::pair<std::string, Whole>> expected;  // label_extra, original
    };
    // Only a valid integer DisplaySize keeps a hull; a bad first DisplaySize skips the hull even
    // if a later one is valid. With no Name or Role, the part of ModelName after its last slash is
    // used, and a blank Role is ignored. A Role and Name that differ only in letter case, also
    // beyond ASCII, give the Name alone; otherwise they are joined by " · ". A namespaced root or
    // any malformed trailing text yields no hulls at all.
    const std::vector<Case> cases = {
        {"signs and zero", hulls_xml("<ShipHull><Name>A</Name><DisplaySize>-3</DisplaySize></ShipHull>"
                                     "<ShipHull><Name>B</Name><DisplaySize>+4</DisplaySize></ShipHull>"
                                     "<ShipHull><Name>C</Name><DisplaySize>0</DisplaySize></ShipHull>"),
         {{"A", -3}, {"B", 4}, {"C", 0}}},
        {"empty or bad DisplaySize skips",
         hulls_xml("<ShipHull><Name>A</Name><DisplaySize/></ShipHull>"
                   "<ShipHull><Name>B</Name><DisplaySize>  </DisplaySize></ShipHull>"
                   "<ShipHull><Name>C</Name><DisplaySize>1e3</DisplaySize></ShipHull>"
                   "<ShipHull><Name>D</Name><DisplaySize>99999999999999999999</DisplaySize></ShipHull>"
                   "<ShipHull><Name>E</Name><DisplaySize><V>5</V></DisplaySize></ShipHull>"
                   "<ShipHull><Name>F</Name><DisplaySize>7</DisplaySize></ShipHull>"),
         {{"F", 7}}},
        {"first DisplaySize counts",
         hulls_xml("<ShipHull><DisplaySize>x</DisplaySize><DisplaySize>5</DisplaySize></ShipHull>"), {}},
        {"no description", hulls_xml("<ShipHull><DisplaySize>5</DisplaySize></ShipHull>"), {{"", 5}}},
        {"model after last slash",
         hulls_xml("<ShipHull><ModelName>Models/Test/</ModelName><DisplaySize>1</DisplaySize></ShipHull>"
                   "<ShipHull><ModelName>Probe</ModelName><DisplaySize>2</DisplaySize></ShipHull>"
                   "<ShipHull><Role> </Role><ModelName>a/b/Tug</ModelName><DisplaySize>3</DisplaySize>"
                   "</ShipHull>"),
         {{"", 1}, {"Probe", 2}, {"Tug", 3}}},
        {"role alone, name alone",
         hulls_xml("<ShipHull><Role>Escort</Role><ModelName>M</ModelName><DisplaySize>1</DisplaySize>"
                   "</ShipHull><ShipHull><Name>Alpha</Name><DisplaySize>2</DisplaySize></ShipHull>"),
         {{"Escort", 1}, {"Alpha", 2}}},
        {"role and name that differ only in letter case give the name",
         hulls_xml("<ShipHull><Role>ESCORT</Role><Name>escort</Name><DisplaySize>1</DisplaySize>"
                   "</ShipHull><ShipHull><Role>Escort</Role><Name>Escort 1</Name><DisplaySize>2"
                   "</DisplaySize></ShipHull>"),
         {{"escort", 1}, {"Escort \u00B7 Escort 1", 2}}},
        {"letter case compared beyond ASCII",
         hulls_xml("<ShipHull><Role>\u00C4RGER</Role><Name>\u00E4rger</Name><DisplaySize>1</DisplaySize>"
                   "</ShipHull><ShipHull><Role>\u00C4rger</Role><Name>Arger</Name><DisplaySize>2"
                   "</DisplaySize></ShipHull>"),
         {{"\u00E4rger", 1}, {"\u00C4rger \u00B7 Arger", 2}}},
        {"only direct ShipHull children, exact case",
         hulls_xml("<Group><ShipHull><DisplaySize>1</DisplaySize></ShipHull></Group>"
                   "<shiphull><DisplaySize>2</DisplaySize></shiphull>"
                   "<ShipHull><Details><DisplaySize>3</DisplaySize></Details></ShipHull>"),
         {}},
        {"namespace root", "<HullList xmlns=\"urn:test\"><ShipHull><DisplaySize>5</DisplaySize></ShipHull>"
                           "</HullList>",
         {}},
        {"not well-formed at the end",
         hulls_xml("<ShipHull><DisplaySize>5</DisplaySize></ShipHull>") + "<trailing>", {}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pairs must match exactly and in order, so a hull wrongly kept or dropped fails the
        // case.
        const HullList hulls = parse_shiphull_bytes("ShipHulls_T.xml", c.xml);
        std::vector<std::pair<std::string, Whole>> got;
        for (const auto& e : hulls)
            got.emplace_back(e.label_extra, e.original);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(ReaderComponents, Cases)
{
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::string> names;
    };
    const std::string xy = "<X>1</X><Y>1</Y>";
    // An empty ComponentId gives -1, but a blank one or one beyond 64 bits stops the reading of
    // the file: later components, even named ones, are lost. A candidate skipped for its X ("1,5")
    // never has its id read, so its bad id does no harm. A missing X keeps the component, while an
    // empty X or bad Y skips it. 1e400, 400 nines and -1e999 become infinite and are rejected;
    // 1e-400 underflows to a finite value and is kept. Without ComponentDefinition children every
    // root child is a candidate, and its BodyScaling may be nested (Weapon/Body). Engine has no
    // BodyScaling and gives nothing.
    const std::vector<Case> cases = {
        {"ComponentId: empty element -1, blanks end the file",
         comps_xml(comp_element("<ComponentId/>", xy) + comp_element("<ComponentId></ComponentId>", xy) +
                   comp_element("<ComponentId> 8 </ComponentId>", xy) +
                   comp_element("<ComponentId>  </ComponentId>", xy) +
                   comp_element("<ComponentId>9</ComponentId>", xy, "<Name>After</Name>")),
         {"ID -1", "ID -1", "ID 8"}},
        {"ComponentId beyond 64 bits ends the file",
         comps_xml(comp_element("<ComponentId>1</ComponentId>", xy) +
                   comp_element("<ComponentId>99999999999999999999</ComponentId>", xy) +
                   comp_element("<ComponentId>2</ComponentId>", xy)),
         {"ID 1"}},
        {"a skipped candidate does not read its id",
         comps_xml(comp_element("<ComponentId>bad</ComponentId>", "<X>1,5</X>") +
                   comp_element("<ComponentId>3</ComponentId>", xy)),
         {"ID 3"}},
        {"empty X skips, missing X keeps, bad Y skips",
         comps_xml(comp_element("<ComponentId>1</ComponentId>", "<X/><Y>1</Y>") +
                   comp_element("<ComponentId>2</ComponentId>", "<Y>1</Y>") +
                   comp_element("<ComponentId>3</ComponentId>", "<X>1</X><Y>abc</Y>") +
                   comp_element("<ComponentId>4</ComponentId>", "") +
                   comp_element("<ComponentId>5</ComponentId>", "<X> -1.5e2 </X><Y>.5</Y>")),
         {"ID 2", "ID 4", "ID 5"}},
        {"a value that is not finite once read is no number",
         comps_xml(comp_element("<ComponentId>1</ComponentId>", "<X>1e400</X><Y>1</Y>") +
                   comp_element("<ComponentId>2</ComponentId>", "<X>1</X><Y>" + std::string(400, '9') + "</Y>") +
                   comp_element("<ComponentId>3</ComponentId>", "<X>-1e999</X>") +
                   comp_element("<ComponentId>4</ComponentId>", "<X>1e-400</X><Y>1.7976931348623157e308</Y>")),
         {"ID 4"}},
        {"blank Name falls back",
         comps_xml(comp_element("<ComponentId>4</ComponentId>", xy, "<Name>  </Name>")), {"ID 4"}},
        {"no ComponentDefinition: every child is a candidate",
         comps_xml("<Weapon><ComponentId>1</ComponentId><Body><BodyScaling>" + xy +
                   "</BodyScaling></Body></Weapon><Engine><ComponentId>2</ComponentId></Engine>"
                   "<Shield><Name>S</Name><BodyScaling>" + xy + "</BodyScaling></Shield>"),
         {"ID 1", "S"}},
        {"ComponentDefinition children only when there are any",
         comps_xml("<Weapon><Name>W</Name><BodyScaling>" + xy + "</BodyScaling></Weapon>" +
                   comp_element("<ComponentId>2</ComponentId>", xy)),
         {"ID 2"}},
        {"namespace root", "<ComponentList xmlns=\"urn:x\">" + comp_element("<ComponentId>1</ComponentId>", xy) +
                               "</ComponentList>",
         {}},
        {"not well-formed", comps_xml(comp_element("<ComponentId>1</ComponentId>", xy)) + "&bad;", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(labels_of(parse_componentdef_bytes("ComponentDefinitions_T.xml", c.xml)), c.names);
    }
}

TEST(ReaderComponents, BodyScalingSearchAndCoordinates)
{
    // BodyScaling is searched in text order: A's nested one (1, 2) comes before its direct one (3,
    // 4). B's BodyScaling has neither X nor Y. C's X sits inside Inner, so only its Y is a direct
    // child.
    const std::string xml = comps_xml(
        // first BodyScaling in text order, deeper one first
        "<ComponentDefinition><Name>A</Name><Visual><Part><BodyScaling><X>1</X><Y>2</Y></BodyScaling>"
        "</Part></Visual><BodyScaling><X>3</X><Y>4</Y></BodyScaling></ComponentDefinition>\n"
        // neither X nor Y
        "<ComponentDefinition><Name>B</Name><BodyScaling><Z>1</Z></BodyScaling></ComponentDefinition>\n"
        // X and Y must be direct children
        "<ComponentDefinition><Name>C</Name><BodyScaling><Inner><X>5</X></Inner><Y>6</Y></BodyScaling>"
        "</ComponentDefinition>");
    const ComponentList comps = parse_componentdef_bytes("ComponentDefinitions_A.xml", xml);
    ASSERT_EQ(comps.size(), 3u);
    EXPECT_EQ(comps[0].x_orig, 1.0);
    EXPECT_EQ(comps[0].y_orig, 2.0);
    EXPECT_EQ(comps[0].label(), "Comp.Def._A.xml / A");
    // A BodyScaling without X or Y still gives an entry, with both values and elements empty.
    EXPECT_FALSE(comps[1].x_orig);
    EXPECT_FALSE(comps[1].y_orig);
    EXPECT_FALSE(comps[1].x_elem);
    EXPECT_FALSE(comps[1].y_elem);
    EXPECT_EQ(comps[1].tree(), comps[0].tree());
    EXPECT_FALSE(comps[2].x_orig);
    // The X under Inner is not taken, so only Y is set.
    EXPECT_EQ(comps[2].y_orig, 6.0);
}

TEST(ReaderComponents, CommentNames)
{
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::string> names;
    };
    const std::string xy = "<X>1</X><Y>1</Y>";
    // Puts the id and its comment before BodyScaling, so the comment follows the ComponentId
    // directly.
    auto named = [&](const std::string& id_and_comment) { return comp_element(id_and_comment, xy); };
    // Comment names are looked up by id over the file's raw text, so all three id-5 components
    // take "B". The first comment contains '>' and is passed over; the first place that gives a
    // name wins. An empty comment gives nothing and lets a later place supply the name. A blank
    // one gives an empty name that still hides later places, so the fallback "ID 6" is used. Id
    // text such as "007" or "+8" never matches its number. Any element between the id and the
    // comment breaks the match. The nested ComponentId -1 in Extra supplies "Minus".
    const std::vector<Case> cases = {
        {"comment with '>' is passed over for a later place",
         comps_xml(named("<ComponentId>5</ComponentId><!-- a > b -->") +
                   named("<ComponentId>5</ComponentId>\n  <!-- B -->") +
                   named("<ComponentId>5</ComponentId><!-- C -->")),
         {"B", "B", "B"}},
        {"empty comment gives nothing, a later place can",
         comps_xml(named("<ComponentId>6</ComponentId><!---->") + named("<ComponentId>7</ComponentId>")),
         {"ID 6", "ID 7"}},
        {"blank comment shadows later places",
         comps_xml(named("<ComponentId>6</ComponentId><!--   -->") +
                   named("<ComponentId>6</ComponentId><!-- Later -->")),
         {"ID 6", "ID 6"}},
        {"leading zeros and plus never match",
         comps_xml(named("<ComponentId>007</ComponentId><!-- Seven -->") +
                   named("<ComponentId>+8</ComponentId><!-- Eight -->")),
         {"ID 7", "ID 8"}},
        {"comment must follow the id directly",
         comps_xml(named("<ComponentId>9</ComponentId><Tag/><!-- Nine -->")), {"ID 9"}},
        {"id -1 takes a comment of another component",
         comps_xml(comp_element("", xy, "<Extra><ComponentId>-1</ComponentId><!-- Minus --></Extra>")),
         {"Minus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(labels_of(parse_componentdef_bytes("ComponentDefinitions_T.xml", c.xml)), c.names);
    }
}

// The one-off search and the prebuilt index must give the same name for every raw text and id.
TEST(CommentName, IndexAgreesWithSearch)
{
    struct Case {
        std::string raw;
        Whole cid;
        std::string name;
    };
    // Whitespace, including \f and \v, is allowed inside the id element and before the comment.
    // "-0", "00", "007" and "+7" never match. "<!--->" and "<!---->" give nothing, while
    // "<!----->" gives "-", which hides the later "b". A comment with '>' is skipped in favour of
    // a later one, but a blank one ends the search. Unterminated comments, other tag spellings, "7
    // 8" and text before the comment give nothing. Both int64 limits match, while
    // 9223372036854775808 is no match for INT64_MIN. Of two nested opening tags, the inner one
    // counts.
    const std::vector<Case> cases = {
        {"<ComponentId>13</ComponentId>\n    <!-- Test Gun B -->", 13, "Test Gun B"},
        {"<ComponentId> \t13\r\n</ComponentId>\f\v<!--x-->", 13, "x"},
        {"<ComponentId>13</ComponentId><!-- multi\nline -->", 13, "multi\nline"},
        {"<ComponentId>-4</ComponentId><!--m-->", -4, "m"},
        {"<ComponentId>0</ComponentId><!--z-->", 0, "z"},
        {"<ComponentId>-0</ComponentId><!--z-->", 0, ""},
        {"<ComponentId>00</ComponentId><!--z-->", 0, ""},
        {"<ComponentId>007</ComponentId><!--s-->", 7, ""},
        {"<ComponentId>+7</ComponentId><!--s-->", 7, ""},
        {"<ComponentId>7</ComponentId><!--->", 7, ""},
        {"<ComponentId>7</ComponentId><!---->", 7, ""},
        {"<ComponentId>7</ComponentId><!-----><ComponentId>7</ComponentId><!--b-->", 7, "-"},
        {"<ComponentId>7</ComponentId><!--a--b-->", 7, "a--b"},
        {"<ComponentId>7</ComponentId><!-- a -- >x--><ComponentId>7</ComponentId><!--b-->", 7, "b"},
        {"<ComponentId>7</ComponentId><!-- \n -->x<ComponentId>7</ComponentId><!--b-->", 7, ""},
        {"<ComponentId>7</ComponentId><!-- unterminated", 7, ""},
        {"<componentid>7</componentid><!--a-->", 7, ""},
        {"<ComponentId >7</ComponentId><!--a-->", 7, ""},
        {"<ComponentId>7 8</ComponentId><!--a-->", 7, ""},
        {"<ComponentId>7</ComponentId> x <!--a-->", 7, ""},
        {"<ComponentId>1</ComponentId><!--a--><ComponentId>2</ComponentId><!--b-->", 2, "b"},
        {"<ComponentId>9223372036854775807</ComponentId><!--max-->", 9223372036854775807, "max"},
        {"<ComponentId>-9223372036854775808</ComponentId><!--min-->", INT64_MIN, "min"},
        {"<ComponentId>9223372036854775808</ComponentId><!--over-->", INT64_MIN, ""},
        {"<ComponentId><ComponentId>3</ComponentId><!--nested-->", 3, "nested"},
        {"<ComponentId>3</ComponentId><!--\u00E4 \u00B7 b-->", 3, "\u00E4 \u00B7 b"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(comment_name(c.raw, c.cid), c.name);
        // The index is rebuilt from the raw text each time, then looked up by id.
        EXPECT_EQ(CommentNameIndex(c.raw).lookup(c.cid), c.name);
    }
}

TEST(ReaderHelpers, ShortenFilenameTxteBaseName)
{
    // "ComponentDefinitions_" becomes "Comp.Def._" at each occurrence (both in the last case);
    // without the underscore the name stays as it is.
    EXPECT_EQ(shorten_filename("ComponentDefinitions_Test.xml"), "Comp.Def._Test.xml");
    EXPECT_EQ(shorten_filename("ComponentDefinitions.xml"), "ComponentDefinitions.xml");
    EXPECT_EQ(shorten_filename("ShipHulls_Test.xml"), "ShipHulls_Test.xml");
    EXPECT_EQ(shorten_filename("ComponentDefinitions_ComponentDefinitions_X.xml"), "Comp.Def._Comp.Def._X.xml");

    // A default XmlElement is null and gives an empty text.
    EXPECT_EQ(txte(XmlElement()), "");
    const auto doc = parse_xml("<r><e/><t> \t a b \n</t></r>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(txte(doc->root().first_child("e")), "");
    // txte trims the outer whitespace (spaces, tabs, a newline) and keeps the inner spaces of "a
    // b".
    EXPECT_EQ(txte(doc->root().first_child("t")), "a b");

    EXPECT_EQ(base_name("a/b/ShipHulls.xml"), "ShipHulls.xml");
#ifdef Q_OS_WIN
    // On Windows a backslash separates folders as well as a slash does.
    EXPECT_EQ(base_name("C:\\data\\ShipHulls.xml"), "ShipHulls.xml");
#else
    // A backslash is part of a file name here.
    EXPECT_EQ(base_name("/data/ShipHulls_a\\c.xml"), "ShipHulls_a\\c.xml");
#endif
    // A name with no separator is returned whole.
    EXPECT_EQ(base_name("ShipHulls.xml"), "ShipHulls.xml");
}

TEST(ReaderRobustness, MillionLevelsDeep)
{
    constexpr int depth = 1'000'000;
    std::string xml = "<ComponentList><ComponentDefinition><ComponentId>4</ComponentId>";
    // Each level adds "<a>" (3 bytes) and "</a>" (4 bytes), 7 in all, plus 100 spare bytes for the
    // fixed markup.
    xml.reserve(xml.size() + depth * 7 + 100);
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    xml += "<BodyScaling><X>2</X></BodyScaling>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    xml += "</ComponentDefinition></ComponentList>";
    // The BodyScaling a million levels below its ComponentDefinition must still be found, with X =
    // 2.
    const ComponentList comps = parse_componentdef_bytes("ComponentDefinitions_Deep.xml", xml);
    ASSERT_EQ(comps.size(), 1u);
    EXPECT_EQ(comps[0].x_orig, 2.0);
}

TEST(ReaderRobustness, EntityAmplificationGivesNoEntries)
{
    // l0 is "lol", and each of l1 to l9 holds ten references to the level below, so l9 stands for
    // 10^9 copies, about 3×10^9 characters.
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE HullList [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        const std::string ref = "&l" + std::to_string(i - 1) + ";";
        xml += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            xml += ref;
        xml += "\">\n";
    }
    xml += "]>\n<HullList><ShipHull><Name>&l9;</Name><DisplaySize>5</DisplaySize></ShipHull></HullList>";
    // The reader gives no entries for such a document rather than expanding it.
    EXPECT_TRUE(parse_shiphull_bytes("ShipHulls_Laughs.xml", xml).empty());
}
