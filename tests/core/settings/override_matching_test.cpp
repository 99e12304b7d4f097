// Override matching: statuses, restored values, conflict records and the
// stop at a malformed record.

#include "core/settings/override_matching.h"

#include "core/model/bulk_apply.h"
#include "core/settings/conflict_choices.h"
#include "core/model/detail_edit.h"
#include "core/model/scaling.h"
#include "tests/support/entries.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tolvex;
using tolvex::test::comp;
using tolvex::test::hull;

namespace {

// Parses the settings text and records a failure; an empty document lets the test go on with its
// failure already noted.
ParsedSettings doc_of(const std::string& text)
{
    ParseResult r = parse_settings(text);
    EXPECT_TRUE(r.doc) << r.error;
    return r.doc ? std::move(*r.doc) : ParsedSettings{};
}

// Wraps one record under the key "H.xml::0": the data file and the entry's index in the hull list.
std::string hull_doc(const std::string& record)
{
    return R"({"hull_overrides": {"H.xml::0": )" + record + "}}";
}

// For components the key adds the id: the file, id 7, then the index in the component list.
std::string comp_doc(const std::string& record)
{
    return R"({"comp_overrides": {"C.xml::7::0": )" + record + "}}";
}

} // namespace

TEST(OverrideMatching, HullRecordsDecideByTheirOriginal)
{
    struct Case {
        const char* what;
        Whole original;
        std::string record;
        EntryStatus status;
        std::optional<Whole> new_value;
    };
    // A whole number written as 15.0 matches 15; a null new value still matches and leaves the
    // entry with none; a changed or null saved original is a conflict, and the entry gets no value
    // from it.
    const Case cases[] = {
        {"equal original restores the value", 15, R"({"original": 15, "new_value": 2})", EntryStatus::Normal, 2},
        {"a whole number written with a point", 15, R"({"original": 15.0, "new_value": 2})", EntryStatus::Normal, 2},
        {"null new value", 15, R"({"original": 15, "new_value": null})", EntryStatus::Normal, std::nullopt},
        {"changed original", 100, R"({"original": 120, "new_value": 20})", EntryStatus::Conflict, std::nullopt},
        {"null original", 100, R"({"original": null, "new_value": 20})", EntryStatus::Conflict, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each entry starts with manual set, so the check below shows which outcomes clear it.
        HullList hulls = {hull({.file = "H.xml", .original = c.original, .manual = true})};
        ComponentList comps;
        const MatchResult r = match_overrides(hulls, comps, doc_of(hull_doc(c.record)));
        EXPECT_FALSE(r.error) << c.what;
        EXPECT_EQ(hulls[0].status, c.status) << c.what;
        EXPECT_EQ(hulls[0].new_value, c.new_value) << c.what;
        // Restored values count as calculated; a conflict leaves `manual` alone.
        EXPECT_EQ(hulls[0].manual, c.status == EntryStatus::Conflict) << c.what;
        EXPECT_EQ(r.conflicts.size(), c.status == EntryStatus::Conflict ? 1u : 0u) << c.what;
    }
}

TEST(OverrideMatching, ComponentRecordsCompareXAndYWithAbsentEqualOnlyToAbsent)
{
    const std::optional<double> none;
    struct Case {
        const char* what;
        std::optional<double> x, y;
        std::string record;
        EntryStatus status;
        std::optional<double> x_new, y_new;
    };
    // Absent equals only absent and 1 equals 1.0; a saved Y where none exists now, or none where
    // one exists now, is a conflict; a NaN or infinity saved as a new value is dropped while the
    // entry still matches.
    const Case cases[] = {
        {"both equal", 0.75, 1.0, R"({"x_orig": 0.75, "y_orig": 1.0, "x_new": 0.15, "y_new": 0.2})",
         EntryStatus::Normal, 0.15, 0.2},
        {"1 against 1.0", 1.0, 1.0, R"({"x_orig": 1, "y_orig": 1, "x_new": 0.2, "y_new": 0.2})",
         EntryStatus::Normal, 0.2, 0.2},
        {"no Y then and now", 2.25, none, R"({"x_orig": 2.25, "y_orig": null, "x_new": 0.45, "y_new": null})",
         EntryStatus::Normal, 0.45, none},
        {"null X new value", 1.0, 1.0, R"({"x_orig": 1.0, "y_orig": 1.0, "x_new": null, "y_new": 0.5})",
         EntryStatus::Normal, none, 0.5},
        {"Y gone since", 1.0, none, R"({"x_orig": 1.0, "y_orig": 1.0, "x_new": 0.2, "y_new": 0.2})",
         EntryStatus::Conflict, none, none},
        {"Y added since", 1.0, 1.0, R"({"x_orig": 1.0, "y_orig": null, "x_new": 0.2, "y_new": null})",
         EntryStatus::Conflict, none, none},
        {"X changed", 1.5, 1.0, R"({"x_orig": 1.0, "y_orig": 1.0, "x_new": 0.2, "y_new": 0.2})",
         EntryStatus::Conflict, none, none},
        // Saved values that no data file can hold are not brought back.
        {"NaN and Infinity saved", 1.0, 1.0, R"({"x_orig": 1.0, "y_orig": 1.0, "x_new": NaN, "y_new": -Infinity})",
         EntryStatus::Normal, none, none},
    };
    for (const Case& c : cases) {
        HullList hulls;
        // The component with id 7 is the single entry, so the key C.xml::7::0 names it.
        ComponentList comps = {comp({.file = "C.xml", .id = 7, .x = c.x, .y = c.y})};
        const MatchResult r = match_overrides(hulls, comps, doc_of(comp_doc(c.record)));
        EXPECT_FALSE(r.error) << c.what;
        EXPECT_EQ(comps[0].status, c.status) << c.what;
        EXPECT_EQ(comps[0].x_new, c.x_new) << c.what;
        EXPECT_EQ(comps[0].y_new, c.y_new) << c.what;
    }
}

TEST(OverrideMatching, ConflictRecordsCarryBothOriginalsInListOrder)
{
    HullList hulls = {hull({.file = "A.xml", .label = "hull", .original = 10}),
                      hull({.file = "A.xml", .label = "hull", .original = 100}),
                      hull({.file = "B.xml", .label = "hull", .original = 5})};
    ComponentList comps = {comp({.file = "C.xml", .id = 7, .name = "comp", .x = 1.0}),
                           comp({.file = "C.xml", .id = -1, .name = "comp", .x = 2.0, .y = 2.0})};
    // The records come with components first and in reverse index order; the conflicts below still
    // come hulls first, each list in index order.
    const MatchResult r = match_overrides(hulls, comps, doc_of(R"({
      "comp_overrides": {
        "C.xml::-1::1": {"x_orig": 3.0, "y_orig": 2.0, "x_new": 0.5, "y_new": Infinity},
        "C.xml::7::0": {"x_orig": 1.0, "y_orig": 1.5, "x_new": 0.2, "y_new": null}
      },
      "hull_overrides": {
        "B.xml::2": {"original": 6, "new_value": 1},
        "A.xml::1": {"original": 120, "new_value": 20}
      }
    })"));
    ASSERT_FALSE(r.error);
    // Hull 0 has no record and becomes New, raising no conflict; the other four entries each
    // conflict.
    EXPECT_EQ(hulls[0].status, EntryStatus::New);
    ASSERT_EQ(r.conflicts.size(), 4u);

    const ConflictRecord& h = r.conflicts[0];
    EXPECT_EQ(conflict_type_name(h.type), std::string("hull"));
    EXPECT_EQ(h.idx, 1u);
    // The label is the file and the entry's label joined by " / ".
    EXPECT_EQ(h.label, "A.xml / hull");
    EXPECT_EQ(h.orig_saved, 120);
    EXPECT_EQ(h.orig_current, 100);
    EXPECT_EQ(h.new_saved, 20);
    // B.xml::2 names list index 2 although it is the only entry of B.xml; its saved original 6
    // differs from 5.
    EXPECT_EQ(r.conflicts[1].idx, 2u);

    const ConflictRecord& c = r.conflicts[2];
    EXPECT_EQ(conflict_type_name(c.type), std::string("comp"));
    // Component 0's X agrees (1.0 both times), but a Y of 1.5 was saved where none exists now,
    // which alone makes the conflict.
    EXPECT_EQ(c.idx, 0u);
    EXPECT_EQ(c.x_orig_saved, 1.0);
    EXPECT_EQ(c.x_orig_current, 1.0);
    EXPECT_EQ(c.y_orig_saved, 1.5);
    EXPECT_FALSE(c.y_orig_current);
    EXPECT_EQ(c.x_new_saved, 0.2);
    EXPECT_FALSE(c.y_new_saved);
    // Component 1, keyed with id -1, conflicts on X: 3.0 saved against 2.0 now.
    EXPECT_EQ(r.conflicts[3].idx, 1u);
    EXPECT_EQ(r.conflicts[3].x_orig_saved, 3.0);
    EXPECT_EQ(r.conflicts[3].x_new_saved, 0.5);
    EXPECT_FALSE(r.conflicts[3].y_new_saved);  // an infinity is no value to keep
}

TEST(OverrideMatching, EntriesWithoutARecordBecomeNewAndKeepTheirValues)
{
    // As after a menu load on entries that carry typed values.
    HullList hulls = {hull({.file = "H.xml", .original = 15, .new_value = 9, .manual = true}),
                      hull({.file = "H.xml", .original = 21, .new_value = 4, .manual = true}),
                      hull({.file = "H.xml", .original = 30, .new_value = 5, .manual = true})};
    hulls[0].status = hulls[1].status = hulls[2].status = EntryStatus::Normal;
    ComponentList comps = {comp({.file = "C.xml", .id = 7, .x = 1.0, .y = 1.0})};
    comps[0].x_new = 0.3;
    comps[0].manual = true;
    const MatchResult r = match_overrides(hulls, comps, doc_of(R"({"hull_overrides": {
        "H.xml::0": {"original": 15, "new_value": 2},
        "H.xml::2": {"original": 31, "new_value": 3}}})"));
    ASSERT_FALSE(r.error);
    // A matching record overwrites the hand-set 9 with 2 and clears manual.
    EXPECT_EQ(hulls[0].new_value, 2);
    EXPECT_FALSE(hulls[0].manual);
    // Hull 1 and the component have no record: they become New and keep their typed values and
    // manual mark.
    EXPECT_EQ(hulls[1].status, EntryStatus::New);
    EXPECT_EQ(hulls[1].new_value, 4);
    EXPECT_TRUE(hulls[1].manual);
    // Hull 2's record names 31 against 30: a conflict, which here leaves its value 5 and its
    // manual mark in place.
    EXPECT_EQ(hulls[2].status, EntryStatus::Conflict);
    EXPECT_EQ(hulls[2].new_value, 5);
    EXPECT_TRUE(hulls[2].manual);
    EXPECT_EQ(comps[0].status, EntryStatus::New);
    EXPECT_EQ(comps[0].x_new, 0.3);
    EXPECT_TRUE(comps[0].manual);
}

TEST(OverrideMatching, AMalformedRecordStopsMatchingAtItsEntry)
{
    HullList hulls = {hull({.file = "H.xml", .original = 15}), hull({.file = "H.xml", .original = 21}),
                      hull({.file = "H.xml", .original = 3}), hull({.file = "H.xml", .original = 40})};
    // Hull 3 and the component start in states that matching would change, so an untouched state
    // is visible.
    hulls[3].status = EntryStatus::Normal;
    ComponentList comps = {comp({.file = "C.xml", .id = 7, .x = 1.0, .y = 1.0})};
    comps[0].status = EntryStatus::Conflict;
    const MatchResult r = match_overrides(hulls, comps, doc_of(R"({
      "hull_overrides": {
        "H.xml::0": {"original": 15, "new_value": 2},
        "H.xml::1": {"original": 22, "new_value": 4},
        "H.xml::2": {"original": 3},
        "H.xml::3": {"original": 40, "new_value": 7}
      },
      "comp_overrides": {"C.xml::7::0": {"x_orig": 1.0, "y_orig": 1.0, "x_new": 0.2, "y_new": 0.2}}
    })"));
    // Matching follows the list order: hulls 0 and 1 are decided before hull 2's record, which
    // lacks new_value, stops it.
    EXPECT_EQ(r.error, "Override \"H.xml::2\" has no field \"new_value\".");
    EXPECT_EQ(hulls[0].status, EntryStatus::Normal);
    EXPECT_EQ(hulls[0].new_value, 2);
    EXPECT_EQ(hulls[1].status, EntryStatus::Conflict);
    // The entry whose record is malformed ends New with no value; nothing after it, the component
    // included, is reached.
    EXPECT_EQ(hulls[2].status, EntryStatus::New);
    EXPECT_FALSE(hulls[2].new_value);
    EXPECT_EQ(hulls[3].status, EntryStatus::Normal);  // untouched
    EXPECT_FALSE(hulls[3].new_value);
    EXPECT_EQ(comps[0].status, EntryStatus::Conflict);  // untouched
    EXPECT_FALSE(comps[0].x_new);
}

TEST(OverrideMatching, MalformedRecordsUnderNoEntrysKeyAreIgnored)
{
    HullList hulls = {hull({.file = "H.xml", .original = 15})};
    ComponentList comps;
    const MatchResult r = match_overrides(
        hulls, comps, doc_of(R"({"hull_overrides": {"Old.xml::0": "junk", "H.xml::0": {"original": 15, "new_value": 2}}})"));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(hulls[0].status, EntryStatus::Normal);
}

TEST(OverrideMatching, AnOverrideMapThatIsNoObjectChangesNothing)
{
    // The first text has a hull map that is an array, the second a null component map; either is
    // an error.
    for (const char* text : {R"({"hull_overrides": [1], "comp_overrides": {}})",
                             R"({"hull_overrides": {}, "comp_overrides": null})"}) {
        HullList hulls = {hull({.file = "H.xml", .original = 15})};
        hulls[0].status = EntryStatus::Conflict;
        ComponentList comps = {comp({.file = "C.xml", .id = 7, .x = 1.0, .y = 1.0})};
        comps[0].status = EntryStatus::Normal;
        const MatchResult r = match_overrides(hulls, comps, doc_of(text));
        EXPECT_TRUE(r.error) << text;
        // Unlike a malformed record, a malformed map stops matching before any entry is touched,
        // so both earlier statuses survive.
        EXPECT_EQ(hulls[0].status, EntryStatus::Conflict) << text;
        EXPECT_EQ(comps[0].status, EntryStatus::Normal) << text;
    }
}

TEST(OverrideMatching, MissingMapsMakeEveryEntryNew)
{
    HullList hulls = {hull({.file = "H.xml", .original = 15})};
    hulls[0].status = EntryStatus::Normal;
    ComponentList comps = {comp({.file = "C.xml", .id = 7, .x = 1.0, .y = 1.0})};
    comps[0].status = EntryStatus::Conflict;
    // With neither map present there is nothing to match and no error: each entry becomes New,
    // whatever it was.
    const MatchResult r = match_overrides(hulls, comps, doc_of("{}"));
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.conflicts.empty());
    EXPECT_EQ(hulls[0].status, EntryStatus::New);
    EXPECT_EQ(comps[0].status, EntryStatus::New);
}

TEST(OverrideMatching, SavedDocumentMatchesTheSameEntriesWithoutConflict)
{
    HullList hulls = {hull({.file = "H.xml", .original = 15, .new_value = 2}),
                      hull({.file = "H.xml", .original = 21})};
    ComponentList comps = {comp({.file = "C.xml", .id = 7, .x = 0.1}),
                           comp({.file = "C.xml", .id = 8, .x = 1.0, .y = 0.3})};
    comps[0].x_new = 0.02;
    comps[1].y_new = 0.1;
    // Saves the current entries into settings text, which the fresh lists below, holding the same
    // originals, read back.
    const std::string text = settings_json(config_data(Settings{}, hulls, comps));

    HullList fresh_hulls = {hull({.file = "H.xml", .original = 15}), hull({.file = "H.xml", .original = 21})};
    ComponentList fresh_comps = {comp({.file = "C.xml", .id = 7, .x = 0.1}),
                                 comp({.file = "C.xml", .id = 8, .x = 1.0, .y = 0.3})};
    const MatchResult r = match_overrides(fresh_hulls, fresh_comps, doc_of(text));
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.conflicts.empty());
    EXPECT_EQ(fresh_hulls[0].status, EntryStatus::Normal);
    EXPECT_EQ(fresh_hulls[0].new_value, 2);
    // Hull 1 had no new value, so nothing was saved for it and it comes back New.
    EXPECT_EQ(fresh_hulls[1].status, EntryStatus::New);
    EXPECT_EQ(fresh_comps[0].status, EntryStatus::Normal);
    EXPECT_EQ(fresh_comps[0].x_new, 0.02);
    // A component with only Y set is still saved and matched.
    EXPECT_EQ(fresh_comps[1].status, EntryStatus::Normal);
    EXPECT_EQ(fresh_comps[1].y_new, 0.1);
}

// A ship hull and a component in conflict after matching: the hull was 120
// when its value 20 was saved and is 100 now; the component's X was 0.5 and
// is 0.75 now.
struct UndecidedConflicts {
    // Both entries have originals that differ from the records read in the constructor: hull 100
    // against 120, component X 0.75 against 0.5.
    HullList hulls = {hull({.file = "H.xml", .original = 100})};
    ComponentList comps = {comp({.file = "C.xml", .id = 7, .x = 0.75, .y = 1.0})};

    UndecidedConflicts()
    {
        const MatchResult r = match_overrides(
            hulls, comps,
            doc_of(R"({"hull_overrides": {"H.xml::0": {"original": 120, "new_value": 20}},)"
                   R"( "comp_overrides": {"C.xml::7::0": {"x_orig": 0.5, "y_orig": 1.0, "x_new": 0.1, "y_new": null}}})"));
        EXPECT_EQ(r.conflicts.size(), 2u);
    }

    // Saves the entries as they stand, matches that text again and applies one choice to both
    // conflicts, the hull's first.
    void choose(ConflictChoice choice)
    {
        const MatchResult r = match_overrides(hulls, comps, doc_of(settings_json(config_data(Settings{}, hulls, comps))));
        apply_conflict_choices(hulls, comps, r.conflicts, {choice, choice});
    }
};

TEST(OverrideMatching, AnUndecidedConflictKeepsItsSavedRecordInEverySaveUntilDecided)
{
    using Hull = std::optional<HullOverride>;
    using Comp = std::optional<CompOverride>;
    // What matching read: hull original 120 and value 20; component X 0.5, Y 1.0, new X 0.1 and no
    // new Y.
    const Hull hull_as_read = HullOverride{120, 20};
    const Comp comp_as_read = CompOverride{0.5, 1.0, 0.1, std::nullopt};
    struct Case {
        const char* what;
        std::function<void(UndecidedConflicts&)> step;
        Hull hull_saved;  // nothing: not written
        Comp comp_saved;
    };
    // While in conflict an entry writes back the record as read, and Reset values leaves it so;
    // once a step gives the entry values against its current originals, those are written, while
    // Recalculate in the dialog or a settings reset writes nothing. Preview at 0.5, for one: hull
    // 100 × 0.5 = 50, component X 0.75 × 0.5 = 0.375, expected as 0.38, and Y 1.0 × 0.5 = 0.5.
    const Case cases[] = {
        {"the dialog closed without a choice", [](UndecidedConflicts&) {}, hull_as_read, comp_as_read},
        // Recalculate in the dialog decides: the saved values are dropped.
        {"saved, matched again, Recalculate chosen", [](UndecidedConflicts& u) { u.choose(ConflictChoice::Recalculate); },
         std::nullopt, std::nullopt},
        {"Reset values", [](UndecidedConflicts& u) { reset_entries(u.hulls, u.comps); }, hull_as_read, comp_as_read},
        {"Keep", [](UndecidedConflicts& u) { u.choose(ConflictChoice::Keep); },
         HullOverride{100, 20}, CompOverride{0.75, 1.0, 0.1, std::nullopt}},
        {"Preview", [](UndecidedConflicts& u) { preview_entries(u.hulls, u.comps, 0.5, 0.5); },
         HullOverride{100, 50}, CompOverride{0.75, 1.0, 0.38, 0.5}},
        {"Recalculate", [](UndecidedConflicts& u) { recalc_entries(u.hulls, u.comps, 0.5, 0.5); },
         HullOverride{100, 50}, CompOverride{0.75, 1.0, 0.38, 0.5}},
        {"a hand edit",
         [](UndecidedConflicts& u) {
             apply_hull_text(u.hulls[0], "7");
             // Empty texts for X and Y leave the component with no values, so nothing is written
             // for it.
             apply_comp_texts(u.comps[0], "", "");
         },
         HullOverride{100, 7}, std::nullopt},
        {"a bulk apply",
         [](UndecidedConflicts& u) {
             // Row 0 is the only entry of each list.
             const int first[] = {0};
             bulk_apply_hulls(u.hulls, first, 9);
             // Bulk apply sets X to 0.2 and Y to none; the record takes the current originals.
             bulk_apply_comps(u.comps, first, 0.2, std::nullopt);
         },
         HullOverride{100, 9}, CompOverride{0.75, 1.0, 0.2, std::nullopt}},
        {"a settings reset (every entry new)",
         [](UndecidedConflicts& u) {
             // Only the status changes, as after a settings reset; with the entries New, the saved
             // records are not written.
             u.hulls[0].status = EntryStatus::New;
             u.comps[0].status = EntryStatus::New;
         },
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        UndecidedConflicts u;
        c.step(u);
        // Builds what a save would write, without writing a file.
        const ConfigData saved = config_data(Settings{}, u.hulls, u.comps);
        // Checked with ASSERT so that the [0] below reads an existing record.
        ASSERT_EQ(saved.hull_overrides.size(), c.hull_saved ? 1u : 0u) << c.what;
        if (c.hull_saved) {
            EXPECT_EQ(saved.hull_overrides[0].first, "H.xml::0") << c.what;
            EXPECT_EQ(saved.hull_overrides[0].second.original, c.hull_saved->original) << c.what;
            EXPECT_EQ(saved.hull_overrides[0].second.new_value, c.hull_saved->new_value) << c.what;
        }
        ASSERT_EQ(saved.comp_overrides.size(), c.comp_saved ? 1u : 0u) << c.what;
        if (c.comp_saved) {
            const CompOverride& r = saved.comp_overrides[0].second;
            EXPECT_EQ(saved.comp_overrides[0].first, "C.xml::7::0") << c.what;
            EXPECT_EQ(r.x_orig, c.comp_saved->x_orig) << c.what;
            EXPECT_EQ(r.y_orig, c.comp_saved->y_orig) << c.what;
            EXPECT_EQ(r.x_new, c.comp_saved->x_new) << c.what;
            EXPECT_EQ(r.y_new, c.comp_saved->y_new) << c.what;
        }
    }
}

TEST(OverrideMatching, AKeptConflictRecordIsDroppedWhenTheNextMatchingDecidesAnew)
{
    UndecidedConflicts u;
    // The data file changed back: the record matches, then the file has none.
    u.hulls[0].original = 120;
    match_overrides(u.hulls, u.comps, doc_of(settings_json(config_data(Settings{}, u.hulls, u.comps))));
    EXPECT_EQ(u.hulls[0].status, EntryStatus::Normal);
    EXPECT_EQ(u.hulls[0].new_value, 20);
    // Matching decided the entry, so it no longer carries the record it kept while undecided.
    EXPECT_FALSE(u.hulls[0].conflict_record);
    // Brought back to conflict by hand, then matched against no records at all.
    u.hulls[0].new_value.reset();
    u.hulls[0].status = EntryStatus::Conflict;
    match_overrides(u.hulls, u.comps, doc_of("{}"));
    EXPECT_EQ(u.hulls[0].status, EntryStatus::New);
    EXPECT_FALSE(u.comps[0].conflict_record);
    // With the hull New and its record gone, a save writes no hull record.
    EXPECT_TRUE(config_data(Settings{}, u.hulls, u.comps).hull_overrides.empty());
}
