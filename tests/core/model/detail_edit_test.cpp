/*
 * Tests editing one entry at a time. Typed text for a hull's whole number, or for a component's X
 * and Y, is read by the same rules as the bulk fields. Once accepted, it is stored as the entry's
 * new value with the manual flag and Normal status, and a status line names the file and the
 * entry. A refusal leaves the entry untouched and returns an error text instead. Further tests
 * cover the text shown in the fields, the unrounded number behind the preview and the lookup of an
 * entry by optional row.
 */
#include "core/model/detail_edit.h"
#include "tests/support/entries.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tolvex;
using tolvex::test::comp;
using tolvex::test::hull;

namespace {

TEST(DetailEdit, ShipHullTextsAppliedOrRefused)
{
    struct Case {
        const char* typed;
        std::optional<Whole> stored;  // nothing: refused
    };
    const Case cases[] = {
        {" 12 ", 12}, {"+3", 3}, {"4", 4}, {"0", 1}, {"-5", 1},
        {"12.5", std::nullopt}, {"1e3", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case starts from the same entry in Conflict with new value 7, so a refusal visibly
        // leaves value, flag and status alone.
        HullEntry e = hull({.file = "ShipHulls_Test.xml", .label = "Frigate", .original = 21, .new_value = 7,
                            .status = EntryStatus::Conflict});
        const EditResult r = apply_hull_text(e, c.typed);
        if (c.stored) {
            EXPECT_TRUE(r.applied);
            EXPECT_EQ(e.new_value, c.stored);
            EXPECT_TRUE(e.manual);
            EXPECT_EQ(e.status, EntryStatus::Normal);
            EXPECT_EQ(r.status, "Set: ShipHulls_Test.xml / Frigate → " + std::to_string(*c.stored));
        } else {
            EXPECT_FALSE(r.applied);
            EXPECT_EQ(r.error, "Please enter a whole number.");
            EXPECT_EQ(e.new_value, 7);
            EXPECT_FALSE(e.manual);
            EXPECT_EQ(e.status, EntryStatus::Conflict);
        }
    }
}

TEST(DetailEdit, ComponentTextsAppliedOrRefused)
{
    struct Case {
        const char* x;
        const char* y;
        std::optional<double> x_stored;
        std::optional<double> y_stored;
        const char* message;  // status line, or the error box text when refused
        bool applied;
    };
    // An empty field leaves its value as it was, which is why Y keeps 0.2. Nothing is stored
    // unless both fields are valid, so "0.5" with a bad Y stores no X. The status line prints a
    // missing value as a dash and zero as "0.0".
    const Case cases[] = {
        {"0,5", "", 0.5, 0.2, "Comp.Def._Test.xml / Laser: X=0.5  Y=0.2", true},
        {"0.125", " 0.375 ", 0.12, 0.38, "Comp.Def._Test.xml / Laser: X=0.12  Y=0.38", true},
        {"", "", std::nullopt, 0.2, "Comp.Def._Test.xml / Laser: X=–  Y=0.2", true},
        {"0", "0", 0.0, 0.0, "Comp.Def._Test.xml / Laser: X=0.0  Y=0.0", true},
        {"abc", "", std::nullopt, 0.2, "Invalid X value: abc", false},
        {" 1,000.5 ", "", std::nullopt, 0.2, "Invalid X value: 1.000.5", false},
        {"0.5", "x", std::nullopt, 0.2, "Invalid Y value: x", false},
        {"1e999", "", std::nullopt, 0.2, "Invalid X value: 1e999", false},
        {"0.5", "inf", std::nullopt, 0.2, "Invalid Y value: inf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " | " + c.y);
        ComponentEntry e = comp({.file = "ComponentDefinitions_Test.xml", .name = "Laser", .x = 0.75, .y = 1.0,
                                  .y_new = 0.2, .status = EntryStatus::Conflict});
        const EditResult r = apply_comp_texts(e, c.x, c.y);
        EXPECT_EQ(r.applied, c.applied);
        EXPECT_EQ(c.applied ? r.status : r.error, c.message);
        EXPECT_EQ(e.x_new, c.x_stored);
        EXPECT_EQ(e.y_new, c.y_stored);
        EXPECT_EQ(e.manual, c.applied);
        EXPECT_EQ(e.status, c.applied ? EntryStatus::Normal : EntryStatus::Conflict);
    }
}

// The new value wins whenever it is set, even when it is 0. Without one the original is shown, and
// with neither the field is empty.
TEST(DetailEdit, FieldTextsShowTheNewValueElseTheOriginal)
{
    EXPECT_EQ(hull_field_text(hull({.original = 21})), "21");
    EXPECT_EQ(hull_field_text(hull({.original = 21, .new_value = 0})), "0");
    EXPECT_EQ(comp_field_text(0.75, std::nullopt), "0.75");
    EXPECT_EQ(comp_field_text(0.75, 0.12), "0.12");
    EXPECT_EQ(comp_field_text(std::nullopt, std::nullopt), "");
    EXPECT_EQ(number_text_or_dash(std::nullopt), "–");
}

// Unlike stored values, the preview number keeps all its digits: "0,123" stays 0.123.
TEST(DetailEdit, TypedDecimalForThePreviewIsNotRounded)
{
    EXPECT_EQ(typed_decimal(" 0,123 "), 0.123);
    EXPECT_EQ(typed_decimal("-2"), -2.0);
    EXPECT_EQ(typed_decimal(""), std::nullopt);
    EXPECT_EQ(typed_decimal("abc"), std::nullopt);
    EXPECT_EQ(typed_decimal("1e999"), std::nullopt);
}

// Both a missing row and any row outside 0 to size minus one give nullptr.
TEST(DetailEdit, EntryAtNamesOnlyExistingEntries)
{
    HullList list(2);
    EXPECT_EQ(entry_at(list, std::nullopt), nullptr);
    EXPECT_EQ(entry_at(list, -1), nullptr);
    EXPECT_EQ(entry_at(list, 2), nullptr);
    EXPECT_EQ(entry_at(list, 1), &list[1]);
}

} // namespace
