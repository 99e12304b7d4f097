// Bulk apply: reading the bulk fields and setting one value on many entries.

#include "core/model/bulk_apply.h"

#include <gtest/gtest.h>

namespace tolvex {
namespace {

// Text is read after trimming. Zero and negatives are raised to 1. Decimals, inner spaces, empty
// text and numbers beyond the range of Whole are refused with the error box.
TEST(BulkApply, ShipHullFieldReadsWholeNumbersOfAtLeastOne)
{
    struct Case {
        const char* text;
        std::optional<Whole> value;
    };
    const Case cases[] = {
        {"3", 3}, {" 120 ", 120}, {"+7", 7}, {"0", 1}, {"-5", 1},
        {"12.5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"1 2", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        const BulkInput in = read_bulk_hull(c.text);
        EXPECT_EQ(in.hull, c.value) << c.text;
        // A refusal gets the same box, title and text whatever was typed.
        if (!c.value) {
            EXPECT_EQ(in.box, BulkInput::Box::Error) << c.text;
            EXPECT_EQ(in.title, "Error");
            EXPECT_EQ(in.text, "Please enter a whole number.");
        }
    }
}

// A comma counts as the decimal point and values are rounded to two places, so "2,675" becomes
// 2.67. X is checked first, so when both are bad only X is named, trimmed and with commas shown as
// points, as in "1.2.3". Two blank fields give a note, not an error.
TEST(BulkApply, ComponentFieldsReadXThenYAndNeedOne)
{
    struct Case {
        const char* x;
        const char* y;
        BulkInput::Box box;
        const char* text;
        std::optional<double> x_val;
        std::optional<double> y_val;
    };
    using B = BulkInput::Box;
    const Case cases[] = {
        {"0,5", "", B::None, "", 0.5, std::nullopt},
        {"", " 1.25 ", B::None, "", std::nullopt, 1.25},
        {"0.125", "2,675", B::None, "", 0.12, 2.67},  // two-place rounding of the exact binary value
        {"abc", "zzz", B::Error, "Invalid X value: abc", {}, {}},
        {" 1,2,3 ", "", B::Error, "Invalid X value: 1.2.3", {}, {}},
        {"0.5", "y", B::Error, "Invalid Y value: y", {}, {}},
        {"1e999", "", B::Error, "Invalid X value: 1e999", {}, {}},  // not finite
        {"", "", B::Note, "Please provide at least X or Y.", {}, {}},
        {"  ", "\t", B::Note, "Please provide at least X or Y.", {}, {}},
    };
    for (const Case& c : cases) {
        const BulkInput in = read_bulk_comp(c.x, c.y);
        EXPECT_EQ(in.box, c.box) << c.x << " / " << c.y;
        EXPECT_EQ(in.text, c.text);
        // Values matter only when no box is shown; otherwise the box title must match its kind.
        if (c.box == B::None) {
            EXPECT_EQ(in.x, c.x_val) << c.x;
            EXPECT_EQ(in.y, c.y_val) << c.y;
        } else {
            EXPECT_EQ(in.title, c.box == B::Error ? "Error" : "Note");
        }
    }
}

// Rows 17 and -1 lie outside the four entries and are skipped, so the count is 2. Each given row
// gets the value, the manual flag and Normal status, even from Conflict, while row 0 keeps New.
TEST(BulkApply, SetsTheValueByHandOnTheGivenEntriesOnly)
{
    HullList hulls(4);
    hulls[0].status = EntryStatus::New;
    hulls[1].status = EntryStatus::Conflict;
    hulls[2].new_value = 9;
    const std::vector<int> rows = {1, 2, 17, -1};
    EXPECT_EQ(bulk_apply_hulls(hulls, rows, 3), 2u);
    for (int i : {1, 2}) {
        EXPECT_EQ(hulls[i].new_value, 3);
        EXPECT_TRUE(hulls[i].manual);
        EXPECT_EQ(hulls[i].status, EntryStatus::Normal);
    }
    EXPECT_EQ(hulls[0].new_value, std::nullopt);
    EXPECT_FALSE(hulls[0].manual);
    EXPECT_EQ(hulls[0].status, EntryStatus::New);
    EXPECT_FALSE(hulls[3].manual);
}

// A missing value leaves that coordinate as it was: the first call keeps y_new at 2.5 and the
// second keeps x_new at 1.5.
TEST(BulkApply, ComponentValuesChangeOnlyWhereGiven)
{
    ComponentList comps(3);
    for (ComponentEntry& c : comps) {
        c.x_new = 1.5;
        c.y_new = 2.5;
        c.status = EntryStatus::Conflict;
    }
    const std::vector<int> rows = {0, 2};
    EXPECT_EQ(bulk_apply_comps(comps, rows, 0.5, std::nullopt), 2u);
    EXPECT_EQ(comps[0].x_new, 0.5);
    EXPECT_EQ(comps[0].y_new, 2.5);
    EXPECT_TRUE(comps[2].manual);
    EXPECT_EQ(comps[2].status, EntryStatus::Normal);
    EXPECT_EQ(comps[1].x_new, 1.5);
    EXPECT_EQ(comps[1].status, EntryStatus::Conflict);

    const std::vector<int> one = {1};
    EXPECT_EQ(bulk_apply_comps(comps, one, std::nullopt, 0.25), 1u);
    EXPECT_EQ(comps[1].x_new, 1.5);
    EXPECT_EQ(comps[1].y_new, 0.25);
}

// The wording does not change with the count, so one row still reads "1 entries changed."
TEST(BulkApply, StatusCountsTheRows)
{
    EXPECT_EQ(bulk_status(1), "1 entries changed.");
    EXPECT_EQ(bulk_status(4), "4 entries changed.");
}

} // namespace
} // namespace tolvex
