/*
 * Checks the scaling rules applied to hull and component entries through preview_entries,
 * recalc_entries and reset_entries, plus the status texts for the Preview and Recalculate actions.
 * Preview fills only new values that are absent. Recalculate overwrites every value that is not
 * flagged manual and reports how many entries it handled. Reset clears values and manual flags so
 * the next Preview computes them again. None of the three steps touches an entry's status.
 */
#include "core/model/scaling.h"
#include "tests/support/entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace tolvex;
using tolvex::test::comp;
using tolvex::test::hull;

namespace {

// One sixth leaves remainders, so the expected values below show rounding: hulls to whole numbers
// and components to two decimals.
constexpr double SIXTH = 1.0 / 6.0;

} // namespace

TEST(ScalingPreview, FillsOnlyAbsentValuesAndKeepsFlagsAndStatus)
{
    HullList hulls = {hull({.original = 100}), hull({.original = 15, .new_value = 9}),
                      hull({.original = 30, .new_value = 4, .manual = true})};
    hulls[0].status = EntryStatus::Conflict;
    ComponentList comps = {comp({.x = 1.0, .y = 2.0}), comp({.x = 0.75, .y = 3.0, .x_new = 0.9}),
                           comp({.x = std::nullopt, .y = 6.0})};
    comps[0].status = EntryStatus::Normal;

    // Hull 100 × 1/6 ≈ 16.67 gives 17; component X 1.0 × 1/6 ≈ 0.167 gives 0.17 and Y 2.0 × 1/6 ≈
    // 0.333 gives 0.33.
    preview_entries(hulls, comps, SIXTH, SIXTH);
    EXPECT_EQ(hulls[0].new_value, 17);
    EXPECT_EQ(hulls[0].status, EntryStatus::Conflict);
    EXPECT_EQ(hulls[1].new_value, 9);  // present: stays
    EXPECT_EQ(hulls[2].new_value, 4);
    // A manual flag survives Preview even when its value already exists.
    EXPECT_TRUE(hulls[2].manual);
    EXPECT_FALSE(hulls[0].manual);

    EXPECT_EQ(comps[0].x_new, 0.17);
    EXPECT_EQ(comps[0].y_new, 0.33);
    EXPECT_EQ(comps[0].status, EntryStatus::Normal);
    EXPECT_EQ(comps[1].x_new, 0.9);  // present: stays
    EXPECT_EQ(comps[1].y_new, 0.5);  // absent: filled, independently of X
    EXPECT_FALSE(comps[2].x_new.has_value());  // no X in the file: stays absent
    // Y 6.0 × 1/6 gives exactly 1.0.
    EXPECT_EQ(comps[2].y_new, 1.0);

    // A second Preview with another factor changes nothing that is filled.
    preview_entries(hulls, comps, 0.5, 0.5);
    // Had the 0.5 factor been applied, hull 100 would become 50 instead of staying 17.
    EXPECT_EQ(hulls[0].new_value, 17);
    EXPECT_EQ(comps[0].x_new, 0.17);
}

TEST(ScalingRecalc, ReplacesAllButManualValues)
{
    HullList hulls = {hull({.original = 100, .new_value = 50}),
                      hull({.original = 15, .new_value = 9, .manual = true}), hull({.original = 21})};
    hulls[0].status = EntryStatus::Normal;
    ComponentList comps = {comp({.x = std::nullopt, .y = 6.0, .x_new = 0.4, .y_new = 0.4}),
                           comp({.x = 2.0, .y = 2.0, .x_new = 0.5, .y_new = 0.5, .manual = true}),
                           comp({.x = 0.75, .y = 2.25})};
    comps[0].status = EntryStatus::Conflict;

    // The hull at index 1 and the component at index 1 are manual, so two entries of each list are
    // counted.
    const RecalcCounts counts = recalc_entries(hulls, comps, SIXTH, SIXTH);
    EXPECT_EQ(counts.ships, 2);
    EXPECT_EQ(counts.components, 2);

    // The existing 50 is overwritten by 100 × 1/6 rounded to 17.
    EXPECT_EQ(hulls[0].new_value, 17);
    EXPECT_EQ(hulls[0].status, EntryStatus::Normal);
    EXPECT_EQ(hulls[1].new_value, 9);
    EXPECT_TRUE(hulls[1].manual);
    // 21 × 1/6 = 3.5 and the test expects 4.
    EXPECT_EQ(hulls[2].new_value, 4);

    // Without an X original the X new value is removed.
    EXPECT_FALSE(comps[0].x_new.has_value());
    EXPECT_EQ(comps[0].y_new, 1.0);
    EXPECT_EQ(comps[0].status, EntryStatus::Conflict);
    EXPECT_EQ(comps[1].x_new, 0.5);
    EXPECT_EQ(comps[1].y_new, 0.5);
    // 0.75 × 1/6 is about 0.125 and the expected value is 0.12, while 2.25 × 1/6 ≈ 0.375 is
    // expected as 0.38 below.
    EXPECT_EQ(comps[2].x_new, 0.12);
    EXPECT_EQ(comps[2].y_new, 0.38);
}

TEST(ScalingRecalc, AllManualCountsNothing)
{
    HullList hulls = {hull({.original = 10, .new_value = 3, .manual = true})};
    ComponentList comps = {comp({.x = 1.0, .y = 1.0, .x_new = 0.2, .y_new = 0.2, .manual = true})};
    const RecalcCounts counts = recalc_entries(hulls, comps, SIXTH, SIXTH);
    // With every entry manual, neither count rises and no value changes.
    EXPECT_EQ(counts.ships, 0);
    EXPECT_EQ(counts.components, 0);
    EXPECT_EQ(hulls[0].new_value, 3);
    EXPECT_EQ(comps[0].x_new, 0.2);
}

TEST(ScalingReset, ClearsValuesAndManualKeepsStatus)
{
    HullList hulls = {hull({.original = 10, .new_value = 3, .manual = true})};
    hulls[0].status = EntryStatus::Normal;
    ComponentList comps = {comp({.x = 1.0, .y = 1.0, .x_new = 0.2, .y_new = 0.2, .manual = true})};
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
    // 10 × 1/6 ≈ 1.67 rounds to 2, replacing the former hand-set 3.
    EXPECT_EQ(hulls[0].new_value, 2);
    EXPECT_EQ(comps[0].x_new, 0.17);
}

TEST(ScalingStatus, Texts)
{
    // Factors print with four decimals; the first argument is the hull factor and the second the
    // weapons factor.
    EXPECT_EQ(preview_status(SIXTH, 0.25), "Preview: Hull 0.1667  ·  Weapons 0.2500");
    EXPECT_EQ(preview_status(0.25, 2.0), "Preview: Hull 0.2500  ·  Weapons 2.0000");
    // The counts are given as {ships, components} and appear ahead of both factors.
    EXPECT_EQ(recalc_status({120, 85}, SIXTH, SIXTH),
              "Recalculated: 120 ships, 85 components (manual values kept) – Hull 0.1667 · Weapons 0.1667");
    EXPECT_EQ(recalc_status({0, 0}, 0.5, 1.0 / 3.0),
              "Recalculated: 0 ships, 0 components (manual values kept) – Hull 0.5000 · Weapons 0.3333");
}
