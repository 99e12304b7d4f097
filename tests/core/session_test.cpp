// The session: the command sequences over its lists, and the one place of
// change that tells its listener which entries each command changed.

#include "core/session.h"

#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvex::test {
namespace {

// Spells out the indexes 0 to n−1, so a change naming every entry compares with an explicit list:
// all_of(3) is {0, 1, 2}.
std::vector<std::size_t> all_of(std::size_t n)
{
    std::vector<std::size_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = i;
    return v;
}

// Each test gets a source folder with three ship hulls in one file and two components in another,
// and a settings folder whose file exists only once a test writes it; the listener appends each
// change in the order it is told.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(src.isValid() && cfg.isValid());
        write_file(src.filePath("ShipHulls_A.xml"), THREE_HULLS);
        write_file(src.filePath("ComponentDefinitions_A.xml"), TWO_COMPONENTS);
        session.set_listener([this](const EntryChange& c) { changes.push_back(c); });
    }

    AnalyseOutcome analyse()
    {
        changes.clear();
        // The set-up wrote both data files, so the search is expected to find them before its
        // result is dereferenced.
        const AnalyseOutcome outcome = session.analyse(*find_data_files(src.path().toStdString()));
        // Analysis tells exactly one change, of kind Fresh; clearing afterwards leaves `changes`
        // to what the test runs next.
        EXPECT_EQ(changes.size(), 1u);
        if (!changes.empty()) {
            EXPECT_EQ(changes[0].kind, EntryChange::Kind::Fresh);
        }
        changes.clear();
        return outcome;
    }

    // The last change: kind, and the changed indexes of each list (all of
    // them spelled out when the change names every entry).
    struct Seen {
        EntryChange::Kind kind;
        std::vector<std::size_t> hulls;
        std::vector<std::size_t> comps;
        bool operator==(const Seen&) const = default;
    };
    Seen last_change() const
    {
        // With nothing told, index 99, past both lists here, makes the result unequal to any
        // expected Seen, so a command that tells nothing fails the comparison.
        if (changes.empty())
            return {EntryChange::Kind::InPlace, {99}, {99}};
        const EntryChange& c = changes.back();
        return {c.kind, c.hulls.all ? all_of(session.hull_data().size()) : c.hulls.indexes,
                c.comps.all ? all_of(session.comp_data().size()) : c.comps.indexes};
    }

    QTemporaryDir src;
    QTemporaryDir cfg;
    // Built from `cfg`, declared above it; members initialise in declaration order, and the
    // session below needs this path in turn.
    std::string cfg_file = cfg.filePath("settings.json").toStdString();
    Session session{cfg_file};
    std::vector<EntryChange> changes;
};

TEST_F(SessionTest, AnalysisReplacesTheListsAndBringsSavedValuesBackInOneChange)
{
    AnalyseOutcome first = analyse();
    EXPECT_EQ(first.status, "Analysis: 1 ShipHull files (3 entries)  ·  1 ComponentDef files (2 entries)");
    EXPECT_EQ(first.hull_files, 1u);
    EXPECT_TRUE(first.saved_error.has_value()) << "no settings file yet";
    ASSERT_EQ(session.hull_data().size(), 3u);
    EXPECT_EQ(session.hull_data()[0].status, EntryStatus::New);

    // Saved values: one that matches, one whose original changed since.
    const std::string probe = "4";
    // The texts go in as a one-element span: hull 1 gets 4, and below hull 2 gets 20, the two
    // values about to be saved.
    ASSERT_TRUE(session.apply_edit(EntryKind::Hull, 1, {&probe, 1}).applied);
    const std::string carrier = "20";
    ASSERT_TRUE(session.apply_edit(EntryKind::Hull, 2, {&carrier, 1}).applied);
    // An empty result means the write succeeded.
    ASSERT_FALSE(session.write_settings(Settings{}));
    // Changing 120 to 100 alters hull 2's original, while its saved record still names 120: the
    // one conflict expected below.
    write_file(src.filePath("ShipHulls_A.xml"), QByteArray(THREE_HULLS).replace("120", "100"));

    const AnalyseOutcome again = analyse();
    EXPECT_FALSE(again.saved_error);
    // Hull 0 had no saved value, so no record, and stays New; hull 1's record matches its
    // unchanged original, so 4 returns as a calculated value, not manual.
    EXPECT_EQ(session.hull_data()[0].status, EntryStatus::New);
    EXPECT_EQ(session.hull_data()[1].status, EntryStatus::Normal);
    EXPECT_EQ(session.hull_data()[1].new_value, 4);
    EXPECT_FALSE(session.hull_data()[1].manual);
    EXPECT_EQ(session.hull_data()[2].status, EntryStatus::Conflict);
    ASSERT_EQ(again.conflicts.size(), 1u);
    EXPECT_EQ(again.conflicts[0].idx, 2u);
    EXPECT_EQ(again.conflicts[0].new_saved, 20);

    // Keep brings the saved value back: every entry is shown anew.
    session.resolve_conflicts(again.conflicts, {ConflictChoice::Keep});
    EXPECT_EQ(session.hull_data()[2].new_value, 20);
    EXPECT_EQ(session.hull_data()[2].status, EntryStatus::Normal);
    EXPECT_EQ(last_change().kind, EntryChange::Kind::Fresh);
}

TEST_F(SessionTest, SavedValuesThatCannotBeMatchedLeaveTheEntriesAsRead)
{
    // A record that is a bare number instead of an object cannot be matched: the reason comes back
    // in saved_error and all three entries stay as read.
    write_file(QString::fromStdString(cfg_file), R"({"hull_overrides": {"ShipHulls_A.xml::0": 5}})");
    const AnalyseOutcome outcome = analyse();
    ASSERT_TRUE(outcome.saved_error.has_value());
    EXPECT_TRUE(outcome.conflicts.empty());
    EXPECT_EQ(session.hull_data().size(), 3u);
    EXPECT_FALSE(session.hull_data()[0].new_value);

    // Text that is no JSON at all is reported the same way, with both lists still filled.
    write_file(QString::fromStdString(cfg_file), "not json");
    EXPECT_TRUE(analyse().saved_error.has_value());
    EXPECT_EQ(session.comp_data().size(), 2u);
}

TEST_F(SessionTest, EachCommandNamesTheEntriesItChanged)
{
    analyse();
    using K = EntryChange::Kind;

    session.preview(1.0 / 6, 1.0 / 6);
    // Preview names every entry of both lists; hull 0, original 36, becomes 36 × 1/6 = 6.
    EXPECT_EQ(last_change(), (Seen{K::InPlace, {0, 1, 2}, {0, 1}}));
    EXPECT_EQ(session.hull_data()[0].new_value, 6);

    // X is typed with a decimal comma and Y left empty; the status shows 0.5 and – for the absent
    // Y, and only component 1 is named.
    const std::string texts[] = {"0,5", ""};
    const EditResult edit = session.apply_edit(EntryKind::Comp, 1, texts);
    ASSERT_TRUE(edit.applied) << edit.error;
    EXPECT_EQ(edit.status, "Comp.Def._A.xml / Rack: X=0.5  Y=–");
    EXPECT_EQ(last_change(), (Seen{K::InPlace, {}, {1}}));

    // Entries set by hand are left out of Recalculate, and out of its change.
    const RecalcCounts counts = session.recalculate(0.5, 0.5);
    EXPECT_EQ(counts.ships, 3);
    EXPECT_EQ(counts.components, 1);
    EXPECT_EQ(last_change(), (Seen{K::InPlace, {0, 1, 2}, {0}}));
    EXPECT_EQ(session.comp_data()[1].x_new, 0.5);

    // Bulk apply: rows outside the list are dropped.
    BulkInput values;
    values.hull = 7;
    // Row 9 lies past the three hulls and -1 before them, so only 2 and 0 apply; the change names
    // them in ascending order.
    const int rows[] = {2, 0, 9, -1};
    EXPECT_EQ(session.apply_to_matches(EntryKind::Hull, rows, values), 2u);
    EXPECT_EQ(last_change(), (Seen{K::InPlace, {0, 2}, {}}));
    EXPECT_TRUE(session.hull_data()[2].manual);

    session.reset_values();
    EXPECT_EQ(last_change().kind, K::Fresh);
    EXPECT_FALSE(session.hull_data()[0].new_value);
    EXPECT_FALSE(session.comp_data()[1].manual);
}

TEST_F(SessionTest, RefusedEditsAndMissingEntriesChangeNothing)
{
    analyse();
    const std::string bad = "abc";
    const EditResult refused = session.apply_edit(EntryKind::Hull, 0, {&bad, 1});
    EXPECT_FALSE(refused.applied);
    EXPECT_EQ(refused.error, "Please enter a whole number.");
    const std::string good = "5";
    const EditResult missing = session.apply_edit(EntryKind::Hull, 3, {&good, 1});
    EXPECT_FALSE(missing.applied);
    EXPECT_TRUE(missing.error.empty());
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(session.hull_data()[0].new_value);

    EXPECT_FALSE(session.detail(EntryKind::Comp, 2));
    EXPECT_FALSE(session.typed_drawing(EntryKind::Comp, 2, {}));
}

TEST_F(SessionTest, DetailsShowStoredValuesAndTypedOnes)
{
    analyse();
    const std::optional<EntryDetail> rack = session.detail(EntryKind::Comp, 1);
    ASSERT_TRUE(rack);
    EXPECT_EQ(rack->label, "Comp.Def._A.xml / Rack");
    EXPECT_EQ(rack->originals, (std::vector<std::string>{"2.25", "–"}));
    EXPECT_EQ(rack->fields, (std::vector<std::string>{"2.25", ""}));
    EXPECT_EQ(rack->drawing, preview_comp(2.25, std::nullopt, std::nullopt, std::nullopt));

    // A ship hull without a new value shows its original as the new one.
    const std::optional<EntryDetail> corvette = session.detail(EntryKind::Hull, 0);
    ASSERT_TRUE(corvette);
    EXPECT_EQ(corvette->originals, std::vector<std::string>{"36"});
    EXPECT_EQ(corvette->drawing, preview_hull(36, 36));

    // Spaces around a whole number are accepted; 12.5 is not whole, and the empty result means the
    // caller keeps its current drawing.
    const std::string whole[] = {" 12 "};
    EXPECT_EQ(session.typed_drawing(EntryKind::Hull, 0, whole), preview_hull(36, 12));
    const std::string other[] = {"12.5"};
    EXPECT_FALSE(session.typed_drawing(EntryKind::Hull, 0, other)) << "the drawing stays";
    // An unreadable X gives no new X while Y reads 0,5 as 0.5; component 0's originals are 0.75
    // and 1.0.
    const std::string xy[] = {"zz", "0,5"};
    EXPECT_EQ(session.typed_drawing(EntryKind::Comp, 0, xy), preview_comp(0.75, 1.0, std::nullopt, 0.5));
}

TEST_F(SessionTest, ResetSettingsDeletesTheFileAndMarksEveryEntryNew)
{
    analyse();
    const std::string value = "9";
    session.apply_edit(EntryKind::Hull, 0, {&value, 1});
    ASSERT_FALSE(session.write_settings(Settings{}));
    changes.clear();

    EXPECT_FALSE(session.reset_settings());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cfg_file)));
    EXPECT_EQ(session.hull_data()[0].status, EntryStatus::New);
    EXPECT_EQ(session.hull_data()[0].new_value, 9);  // values stay
    EXPECT_EQ(last_change().kind, EntryChange::Kind::Fresh);

    // A file that cannot be deleted: its reason, and nothing changes.
    session.apply_edit(EntryKind::Hull, 0, {&value, 1});
    // A directory, with a child, in place of the settings file keeps it from being deleted.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cfg_file) + "/in"));
    changes.clear();
    EXPECT_TRUE(session.reset_settings().has_value());
    EXPECT_EQ(session.hull_data()[0].status, EntryStatus::Normal);
    EXPECT_TRUE(changes.empty());
}

} // namespace
} // namespace tolvex::test
