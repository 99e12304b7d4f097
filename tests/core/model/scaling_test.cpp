#include "core/model/scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace tolvex;

namespace {

constexpr double SIXTH = 1.0 / 6.0;

HullEntry hull(Whole original, std::optional<Whole> new_value = std::nullopt, bool manual = false)
{
    HullEntry e;
    e.filename = "ShipHulls.xml";
    e.original = original;
    e.new_value = new_value;
    e.manual = manual;
    return e;
}

ComponentEntry comp(std::optional<double> x_orig, std::optional<double> y_orig,
                    std::optional<double> x_new = std::nullopt, std::optional<double> y_new = std::nullopt,
                    bool manual = false)
{
    ComponentEntry e;
    e.filename = "ComponentDefinitions.xml";
    e.x_orig = x_orig;
    e.y_orig = y_orig;
    e.x_new = x_new;
    e.y_new = y_new;
    e.manual = manual;
    return e;
}

} // namespace

TEST(ScalingPreview, FillsOnlyAbsentValuesAndKeepsFlagsAndStatus)
{
    HullList hulls = {hull(100), hull(15, 9), hull(30, 4, true)};
    hulls[0].status = EntryStatus::Conflict;
    ComponentList comps = {comp(1.0, 2.0), comp(0.75, 3.0, 0.9), comp(std::nullopt, 6.0)};
    comps[0].status = EntryStatus::Normal;

    preview_entries(hulls, comps, SIXTH, SIXTH);
    EXPECT_EQ(hulls[0].new_value, 17);
    EXPECT_EQ(hulls[0].status, EntryStatus::Conflict);
    EXPECT_EQ(hulls[1].new_value, 9);  // present: stays
    EXPECT_EQ(hulls[2].new_value, 4);
    EXPECT_TRUE(hulls[2].manual);
    EXPECT_FALSE(hulls[0].manual);

    EXPECT_EQ(comps[0].x_new, 0.17);
    EXPECT_EQ(comps[0].y_new, 0.33);
    EXPECT_EQ(comps[0].status, EntryStatus::Normal);
    EXPECT_EQ(comps[1].x_new, 0.9);  // present: stays
    EXPECT_EQ(comps[1].y_new, 0.5);  // absent: filled, independently of X
    EXPECT_FALSE(comps[2].x_new.has_value());  // no X in the file: stays absent
    EXPECT_EQ(comps[2].y_new, 1.0);

    // A second Preview with another factor changes nothing that is filled.
    preview_entries(hulls, comps, 0.5, 0.5);
    EXPECT_EQ(hulls[0].new_value, 17);
    EXPECT_EQ(comps[0].x_new, 0.17);
}

TEST(ScalingRecalc, ReplacesAllButManualValues)
{
    HullList hulls = {hull(100, 50), hull(15, 9, true), hull(21)};
    hulls[0].status = EntryStatus::Normal;
    ComponentList comps = {comp(std::nullopt, 6.0, 0.4, 0.4), comp(2.0, 2.0, 0.5, 0.5, true), comp(0.75, 2.25)};
    comps[0].status = EntryStatus::Conflict;

    const RecalcCounts counts = recalc_entries(hulls, comps, SIXTH, SIXTH);
    EXPECT_EQ(counts.ships, 2);
    EXPECT_EQ(counts.components, 2);

    EXPECT_EQ(hulls[0].new_value, 17);
    EXPECT_EQ(hulls[0].status, EntryStatus::Normal);
    EXPECT_EQ(hulls[1].new_value, 9);
    EXPECT_TRUE(hulls[1].manual);
    EXPECT_EQ(hulls[2].new_value, 4);

    // Without an X original the X new value is removed.
    EXPECT_FALSE(comps[0].x_new.has_value());
    EXPECT_EQ(comps[0].y_new, 1.0);
    EXPECT_EQ(comps[0].status, EntryStatus::Conflict);
    EXPECT_EQ(comps[1].x_new, 0.5);
    EXPECT_EQ(comps[1].y_new, 0.5);
    EXPECT_EQ(comps[2].x_new, 0.12);
    EXPECT_EQ(comps[2].y_new, 0.38);
}

TEST(ScalingRecalc, AllManualCountsNothing)
{
    HullList hulls = {hull(10, 3, true)};
    ComponentList comps = {comp(1.0, 1.0, 0.2, 0.2, true)};
    const RecalcCounts counts = recalc_entries(hulls, comps, SIXTH, SIXTH);
    EXPECT_EQ(counts.ships, 0);
    EXPECT_EQ(counts.components, 0);
    EXPECT_EQ(hulls[0].new_value, 3);
    EXPECT_EQ(comps[0].x_new, 0.2);
}

TEST(ScalingReset, ClearsValuesAndManualKeepsStatus)
{
    HullList hulls = {hull(10, 3, true)};
    hulls[0].status = EntryStatus::Normal;
    ComponentList comps = {comp(1.0, 1.0, 0.2, 0.2, true)};
    comps[0].status = EntryStatus::Conflict;

    reset_entries(hulls, comps);
    EXPECT_FALSE(hulls[0].new_value.has_value());
    EXPECT_FALSE(hulls[0].manual);
    EXPECT_EQ(hulls[0].status, EntryStatus::Normal);
    EXPECT_FALSE(comps[0].x_new.has_value());
    EXPECT_FALSE(comps[0].y_new.has_value());
    EXPECT_FALSE(comps[0].manual);
    EXPECT_EQ(comps[0].status, EntryStatus::Conflict);

    // The hand-set value is computed again by the next Preview.
    preview_entries(hulls, comps, SIXTH, SIXTH);
    EXPECT_EQ(hulls[0].new_value, 2);
    EXPECT_EQ(comps[0].x_new, 0.17);
}

TEST(ScalingStatus, Texts)
{
    EXPECT_EQ(preview_status(SIXTH, 0.25), "Preview: Hull 0.1667  ·  Weapons 0.2500");
    EXPECT_EQ(preview_status(0.25, 2.0), "Preview: Hull 0.2500  ·  Weapons 2.0000");
    EXPECT_EQ(recalc_status({120, 85}, SIXTH, SIXTH),
              "Recalculated: 120 ships, 85 components (manual values kept) – Hull 0.1667 · Weapons 0.1667");
    EXPECT_EQ(recalc_status({0, 0}, 0.5, 1.0 / 3.0),
              "Recalculated: 0 ships, 0 components (manual values kept) – Hull 0.5000 · Weapons 0.3333");
}
