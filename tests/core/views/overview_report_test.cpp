#include "core/views/overview_report.h"
#include "tests/support/entries.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tolvex;
using tolvex::test::comp;
using tolvex::test::hull;

namespace {

const char* const WEAPONS = "ComponentDefinitions_Weapons.xml";

HullList example_hulls()
{
    return {hull({.label = "Escort · Alpha", .original = 42, .new_value = 7}),
            hull({.label = "Frigate · Beta", .original = 4, .new_value = 1}),
            hull({.label = "Station", .original = 300}),
            hull({.file = "ShipHulls_Mod.xml", .label = "Freighter", .original = 1, .new_value = 1})};
}

ComponentList example_comps()
{
    return {comp({.file = WEAPONS, .name = "Cannon A", .x = 0.6, .y = 0.6, .x_new = 0.1, .y_new = 0.1}),
            comp({.file = WEAPONS, .name = "Beam B", .x = 1.2, .y = 1.0, .x_new = 0.2, .y_new = 1.0}),
            comp({.file = WEAPONS, .name = "Turret C", .x = 0.5, .y = 0.5, .x_new = 0.5, .y_new = 0.5}),
            comp({.file = WEAPONS, .name = "Launcher D", .x = 0.8, .y = 0.8})};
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
    EXPECT_EQ(fmt_hulls({hull({.label = long_name, .original = 5, .new_value = 5}),
                         hull({.label = "Neg", .original = -3, .new_value = 1})}),
              "  Ship                                        Before     After\n"
              "\n"
              "ShipHulls.xml\n"
              "    " + long_name + "       5  →        5\n"
              "    Neg                                             -3  →        1 ⚠\n"
              "\n"
              "  2 entries");

    // A file name that comes back after another file starts a new group.
    EXPECT_EQ(fmt_hulls({hull({.label = "A", .original = 1}),
                         hull({.file = "ShipHulls_B.xml", .label = "B", .original = 2}),
                         hull({.label = "C", .original = 3})}),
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
    EXPECT_EQ(fmt_comps({comp({.file = WEAPONS, .name = "Beam B", .x = 1.2, .y = 1.0, .y_new = 0.5})}),
              R"(  Component                                  X before X after  Y before Y after

Comp.Def._Weapons.xml
    Beam B                                         1.2     1.2      1.0     0.5

  1 entries)");
}

TEST(ReportComps, AbsentOriginalsShowADash)
{
    // Plain form: the missing coordinate is a dash in its column.
    EXPECT_EQ(fmt_comps({comp({.file = WEAPONS, .name = "Only Y", .y = 2.0}),
                         comp({.file = WEAPONS, .name = "Bare"})}),
              "  Component                                        X        Y\n"
              "\n"
              "Comp.Def._Weapons.xml\n"
              "    Only Y                                           –      2.0\n"
              "    Bare                                             –        –\n"
              "\n"
              "  2 entries");

    // Before/after: an absent original with a new value counts as changed;
    // without a new value the dash is also the after value.
    EXPECT_EQ(fmt_comps({comp({.file = WEAPONS, .name = "Gained X", .y = 2.0, .x_new = 0.5, .y_new = 2.0}),
                         comp({.file = WEAPONS, .name = "Only Y", .y = 2.0, .y_new = 0.33})}),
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
    const ComponentList comps = {comp({.file = "ComponentDefinitions_A.xml", .name = "Same", .x = 1.0, .y = 1.0,
                                       .x_new = 1.0, .y_new = 1.0}),
                                 comp({.file = "ComponentDefinitions_B.xml", .name = "Moved", .x = 1.0, .y = 1.0,
                                       .x_new = 0.17})};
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
        comps.push_back(comp({.file = WEAPONS, .name = name, .x = i + 0.5, .y = i + 0.25}));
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
