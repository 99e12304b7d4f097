// Texts of the conflict dialog and what Keep and Recalculate do.

#include "core/settings/conflict_choices.h"

#include <gtest/gtest.h>

using namespace tolvex;

namespace {

// Builds a ship hull record: the original when its value was saved, the original now, and the
// saved new value; all but the current original may be absent.
ConflictRecord hull_record(std::size_t idx, std::optional<Whole> saved, Whole current, std::optional<Whole> new_saved)
{
    ConflictRecord r;
    r.type = ConflictRecord::Type::Hull;
    r.idx = idx;
    r.orig_saved = saved;
    r.orig_current = current;
    r.new_saved = new_saved;
    return r;
}

// Builds a component record whose originals are fixed (X 1.0 then 1.5, Y 1.0 then absent, as the
// default leaves it), so only the saved new values vary.
ConflictRecord comp_record(std::size_t idx, std::optional<double> x_new, std::optional<double> y_new)
{
    ConflictRecord r;
    r.type = ConflictRecord::Type::Comp;
    r.idx = idx;
    r.x_orig_saved = 1.0;
    r.x_orig_current = 1.5;
    r.y_orig_saved = 1.0;
    r.x_new_saved = x_new;
    r.y_new_saved = y_new;
    return r;
}

} // namespace

TEST(ConflictTexts, CountAndInfoLinesHaveTheirExactSpacing)
{
    EXPECT_EQ(conflict_heading(1), "1 conflict(s) – the original value has changed");
    EXPECT_EQ(conflicts_resolved_status(3), "3 conflict(s) resolved.");
    EXPECT_EQ(conflict_info_line(hull_record(0, 120, 100, 20)), "Original: 120 → current: 100  |  Saved: 20");
    EXPECT_EQ(conflict_info_line(hull_record(0, std::nullopt, 100, std::nullopt)),
              "Original: – → current: 100  |  Saved: –");
    // Component values print with one decimal, so 1.0 stays 1.0, and the absent current Y shows as
    // –.
    EXPECT_EQ(conflict_info_line(comp_record(0, 0.2, std::nullopt)),
              "X: 1.0→1.5  Y: 1.0→–  |  Saved: X=0.2 Y=–");
}

TEST(ConflictChoices, KeepRestoresAndRecalculateDropsTheSavedValues)
{
    HullList hulls(3);
    ComponentList comps(2);
    for (auto* e : {&hulls[1], &hulls[2]}) {
        e->status = EntryStatus::Conflict;
        e->manual = true;
        e->new_value = 99;
    }
    for (auto& e : comps) {
        e.status = EntryStatus::Conflict;
        e.x_new = 9.0;
        e.y_new = 9.0;
    }
    // Records and choices pair up by position; the last record's index 7 lies past the three hulls
    // and is skipped.
    const std::vector<ConflictRecord> records = {hull_record(1, 120, 100, 20), hull_record(2, 5, 6, 1),
                                                 comp_record(0, 0.2, std::nullopt), comp_record(1, 0.3, 0.4),
                                                 hull_record(7, 1, 2, 3)};
    apply_conflict_choices(hulls, comps, records,
                           {ConflictChoice::Keep, ConflictChoice::Recalculate, ConflictChoice::Keep,
                            ConflictChoice::Recalculate, ConflictChoice::Keep});

    // Keep writes the saved value and marks the entry Normal; Recalculate clears the value but
    // leaves Conflict, and hull 0, with no record, stays New.
    EXPECT_EQ(hulls[1].status, EntryStatus::Normal);
    EXPECT_EQ(hulls[1].new_value, 20);
    EXPECT_TRUE(hulls[1].manual);  // neither choice touches it
    EXPECT_EQ(hulls[2].status, EntryStatus::Conflict);
    EXPECT_FALSE(hulls[2].new_value);
    EXPECT_TRUE(hulls[2].manual);
    EXPECT_EQ(hulls[0].status, EntryStatus::New);

    EXPECT_EQ(comps[0].status, EntryStatus::Normal);
    EXPECT_EQ(comps[0].x_new, 0.2);
    // The saved Y was absent, so Keep clears the 9.0 that stood there.
    EXPECT_FALSE(comps[0].y_new);
    EXPECT_EQ(comps[1].status, EntryStatus::Conflict);
    EXPECT_FALSE(comps[1].x_new);
    EXPECT_FALSE(comps[1].y_new);
}

// A record whose index is the size of its list, or beyond, names no entry
// and is skipped, with either choice; the entries stay as they were (and
// nothing past the lists is touched, which the address sanitizer would see).
TEST(ConflictChoices, RecordsPastTheEndOfTheListAreSkipped)
{
    // Index 2 is the size of both lists, the first index past their end.
    HullList hulls(2);
    ComponentList comps(2);
    for (HullEntry& e : hulls)
        e.new_value = 5;
    for (ComponentEntry& e : comps)
        e.x_new = 0.5;
    // The same lists go through both choices; the first pass must leave them unchanged, so the
    // second sees the same state.
    for (const ConflictChoice choice : {ConflictChoice::Keep, ConflictChoice::Recalculate}) {
        apply_conflict_choices(hulls, comps, {hull_record(2, 1, 2, 3), comp_record(2, 0.1, 0.2), comp_record(9, 0.1, 0.2)},
                               {choice, choice, choice});
        for (const HullEntry& e : hulls) {
            EXPECT_EQ(e.status, EntryStatus::New);
            EXPECT_EQ(e.new_value, 5);
        }
        for (const ComponentEntry& e : comps) {
            EXPECT_EQ(e.status, EntryStatus::New);
            EXPECT_EQ(e.x_new, 0.5);
            EXPECT_FALSE(e.y_new);
        }
    }
}
