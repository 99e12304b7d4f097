#include "core/views/overview_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tolvex;

namespace {

HullEntry hull(std::string file, std::string label, Whole original, std::optional<Whole> new_value = std::nullopt)
{
    HullEntry e;
    e.filename = std::move(file);
    e.filepath = "/src/" + e.filename;
    e.label_extra = std::move(label);
    e.original = original;
    e.new_value = new_value;
    return e;
}

ComponentEntry comp(std::string name, std::optional<double> x_orig, std::optional<double> y_orig,
                    std::optional<double> x_new = std::nullopt, std::optional<double> y_new = std::nullopt,
                    std::string file = "ComponentDefinitions_Weapons.xml")
{
    ComponentEntry e;
    e.filename = std::move(file);
    e.filepath = "/src/" + e.filename;
    e.component_name = std::move(name);
    e.x_orig = x_orig;
    e.y_orig = y_orig;
    e.x_new = x_new;
    e.y_new = y_new;
    return e;
}

HullList example_hulls()
{
    return {hull("ShipHulls.xml", "Escort · Alpha", 42, 7), hull("ShipHulls.xml", "Frigate · Beta", 4, 1),
            hull("ShipHulls.xml", "Station", 300), hull("ShipHulls_Mod.xml", "Freighter", 1, 1)};
}

ComponentList example_comps()
{
    return {comp("Cannon A", 0.6, 0.6, 0.1, 0.1), comp("Beam B", 1.2, 1.0, 0.2, 1.0),
            comp("Turret C", 0.5, 0.5, 0.5, 0.5), comp("Launcher D", 0.8, 0.8)};
}

} // namespace

TEST(ReportHulls, BeforeAfterForm)
{
    EXPECT_EQ(fmt_hulls(example_hulls()), R"(  Ship                                        Before     After

ShipHulls.xml
    Escort · Alpha                                  42  →        7
    Frigate · Beta                                   4  →        1 ⚠
    Station                                        300

ShipHulls_Mod.xml
    Freighter                                        1  →        1

  4 entries)");
}

TEST(ReportHulls, PlainForm)
{
    HullList hulls = example_hulls();
    for (HullEntry& e : hulls)
        e.new_value.reset();
    EXPECT_EQ(fmt_hulls(hulls), R"(  Ship                                          Size

ShipHulls.xml
    Escort · Alpha                                  42
    Frigate · Beta                                   4
    Station                                        300

ShipHulls_Mod.xml
    Freighter                                        1

  4 entries)");
}

TEST(ReportHulls, EdgeCases)
{
    // No entries: header, empty line, count.
    EXPECT_EQ(fmt_hulls({}), "  Ship                                          Size\n\n  0 entries");

    // A name longer than the field is written whole and pushes the values
    // right; the same new value as the original still gets the arrow; a
    // negative original shrunk to 1 is flagged.
    const std::string long_name(45, 'N');
    EXPECT_EQ(fmt_hulls({hull("ShipHulls.xml", long_name, 5, 5), hull("ShipHulls.xml", "Neg", -3, 1)}),
              "  Ship                                        Before     After\n"
              "\n"
              "ShipHulls.xml\n"
              "    " + long_name + "       5  →        5\n"
              "    Neg                                             -3  →        1 ⚠\n"
              "\n"
              "  2 entries");

    // A file name that comes back after another file starts a new group.
    EXPECT_EQ(fmt_hulls({hull("ShipHulls.xml", "A", 1), hull("ShipHulls_B.xml", "B", 2),
                         hull("ShipHulls.xml", "C", 3)}),
              "  Ship                                          Size\n"
              "\n"
              "ShipHulls.xml\n"
              "    A                                                1\n"
              "\n"
              "ShipHulls_B.xml\n"
              "    B                                                2\n"
              "\n"
              "ShipHulls.xml\n"
              "    C                                                3\n"
              "\n"
              "  3 entries");
}

TEST(ReportComps, BeforeAfterForm)
{
    EXPECT_EQ(fmt_comps(example_comps()), R"(  Component                                  X before X after  Y before Y after

Comp.Def._Weapons.xml
    Cannon A                                       0.6     0.1      0.6     0.1
    Beam B                                         1.2     0.2      1.0     1.0
    Launcher D                                     0.8      0.8

  4 entries)");
}

TEST(ReportComps, PlainForm)
{
    ComponentList comps = example_comps();
    for (ComponentEntry& e : comps) {
        e.x_new.reset();
        e.y_new.reset();
    }
    EXPECT_EQ(fmt_comps(comps), R"(  Component                                        X        Y

Comp.Def._Weapons.xml
    Cannon A                                       0.6      0.6
    Beam B                                         1.2      1.0
    Turret C                                       0.5      0.5
    Launcher D                                     0.8      0.8

  4 entries)");
}

TEST(ReportComps, OnlyYNewValueGivesBeforeAfterWithXOriginalAsAfter)
{
    EXPECT_EQ(fmt_comps({comp("Beam B", 1.2, 1.0, std::nullopt, 0.5)}),
              R"(  Component                                  X before X after  Y before Y after

Comp.Def._Weapons.xml
    Beam B                                         1.2     1.2      1.0     0.5

  1 entries)");
}

TEST(ReportComps, AbsentOriginalsShowADash)
{
    // Plain form: the missing coordinate is a dash in its column.
    EXPECT_EQ(fmt_comps({comp("Only Y", std::nullopt, 2.0), comp("Bare", std::nullopt, std::nullopt)}),
              "  Component                                        X        Y\n"
              "\n"
              "Comp.Def._Weapons.xml\n"
              "    Only Y                                           –      2.0\n"
              "    Bare                                             –        –\n"
              "\n"
              "  2 entries");

    // Before/after: an absent original with a new value counts as changed;
    // without a new value the dash is also the after value.
    EXPECT_EQ(fmt_comps({comp("Gained X", std::nullopt, 2.0, 0.5, 2.0), comp("Only Y", std::nullopt, 2.0, std::nullopt, 0.33)}),
              "  Component                                  X before X after  Y before Y after\n"
              "\n"
              "Comp.Def._Weapons.xml\n"
              "    Gained X                                         –     0.5      2.0     2.0\n"
              "    Only Y                                           –       –      2.0    0.33\n"
              "\n"
              "  2 entries");
}

TEST(ReportComps, UnchangedEntriesAreCountedButGetNoLine)
{
    // A file all of whose entries are unchanged keeps its heading alone.
    const ComponentList comps = {comp("Same", 1.0, 1.0, 1.0, 1.0, "ComponentDefinitions_A.xml"),
                                 comp("Moved", 1.0, 1.0, 0.17, std::nullopt, "ComponentDefinitions_B.xml")};
    EXPECT_EQ(fmt_comps(comps),
              "  Component                                  X before X after  Y before Y after\n"
              "\n"
              "Comp.Def._A.xml\n"
              "\n"
              "Comp.Def._B.xml\n"
              "    Moved                                          1.0    0.17      1.0     1.0\n"
              "\n"
              "  2 entries");

    EXPECT_EQ(fmt_comps({}), "  Component                                        X        Y\n\n  0 entries");
}

// Long lists have their two reports made side by side; they are the same
// texts as the reports made one after the other, short lists or long.
TEST(ReportBoth, SameTextsForShortAndLongLists)
{
    for (const std::size_t copies : {std::size_t{1}, std::size_t{6'000}}) {
        HullList hulls;
        ComponentList comps;
        for (std::size_t i = 0; i < copies; ++i) {
            for (const HullEntry& e : example_hulls()) hulls.push_back(e);
            for (const ComponentEntry& e : example_comps()) comps.push_back(e);
        }
        const OverviewTexts texts = overview_texts(hulls, comps);
        EXPECT_EQ(texts.hulls, fmt_hulls(hulls)) << copies;
        EXPECT_EQ(texts.comps, fmt_comps(comps)) << copies;
    }
}

// The number texts of a long list are kept in a small table whose slots
// many values share (3,000 X and 3,000 Y values for 1,024 slots); each value
// still shows its own text. The values i + 0.5 and i + 0.25 show as
// "{i}.5" and "{i}.25".
TEST(ReportComps, EveryValueOfALongListShowsItsOwnText)
{
    const auto right = [](std::string text) { return std::string(VW - text.size(), ' ') + text; };
    ComponentList comps;
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "C" + std::to_string(i);
        comps.push_back(comp(name, i + 0.5, i + 0.25));
        lines.push_back("\n    " + name + std::string(NW - name.size(), ' ') + ' ' + right(std::to_string(i) + ".5")
                        + "  " + right(std::to_string(i) + ".25"));
    }
    const std::string report = fmt_comps(comps);
    std::size_t at = 0;
    for (const std::string& line : lines) {
        at = report.find(line + '\n', at);
        ASSERT_NE(at, std::string::npos) << line;
    }
}
