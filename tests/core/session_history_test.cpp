// Undo and redo of the session's steps: each kind of step taken back and
// brought again, random sequences of steps, the bounds of the history, and
// what starts a fresh one.

#include "tests/support/session_fixture.h"
#include "tests/support/test_files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <tuple>

namespace tolvex::test {
namespace {

using SessionHistoryTest = SessionFixture;

TEST_F(SessionHistoryTest, EachKindOfStepIsUndoneAndRedoneExactly)
{
    // Each case pairs the name the history must show for the step with the action that makes it.
    struct Case {
        const char* name;
        std::function<void(Session&, const std::vector<ConflictRecord>&)> step;
    };
    BulkInput hull_value;
    hull_value.hull = 5;
    BulkInput comp_values;
    comp_values.y = 0.75;
    const int rows[] = {3, 0, 2};
    // A settings document with one hull override and one component override; restoring it is the
    // "Load config" step.
    const std::string other_doc =
        R"({"hull_overrides": {"ShipHulls_A.xml::0": {"original": 10, "new_value": 2}},
            "comp_overrides": {"ComponentDefinitions_A.xml::103::3": {"x_orig": 9.0, "y_orig": 3.75, "x_new": 1.5, "y_new": null}}})";
    const Case cases[] = {
        {"Preview", [](Session& s, auto&) { s.preview(0.5, 0.25); }},
        {"Recalculate", [](Session& s, auto&) { s.recalculate(0.5, 0.25); }},
        {"Reset values", [](Session& s, auto&) { s.reset_values(); }},
        {"edit of Ship 3", [](Session& s, auto&) { s.apply_edit(EntryKind::Hull, 3, std::vector<std::string>{"44"}); }},
        {"edit of Gun 1",
         [](Session& s, auto&) { s.apply_edit(EntryKind::Comp, 1, std::vector<std::string>{"", "2,5"}); }},
        {"apply to 3 matches", [&](Session& s, auto&) { s.apply_to_matches(EntryKind::Hull, rows, hull_value); }},
        {"apply to 3 matches", [&](Session& s, auto&) { s.apply_to_matches(EntryKind::Comp, rows, comp_values); }},
        {"conflict choices",
         [](Session& s, const std::vector<ConflictRecord>& records) {
             // One choice per conflict record, in the same order as the records; the assertion
             // below requires exactly two records.
             s.resolve_conflicts(records, {ConflictChoice::Recalculate, ConflictChoice::Keep});
         }},
        {"Load config", [&](Session& s, auto&) { s.restore_saved(*parse_settings(other_doc).doc); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case begins with a fresh analysis, which also starts a fresh history, so no case
        // sees another case's steps.
        const std::vector<ConflictRecord> conflicts = analyse_with_conflicts();
        ASSERT_EQ(conflicts.size(), 2u);
        // The hand edit of Ship 2 gives the state before the step a manual value, which the step
        // and its undo must both respect.
        edit(EntryKind::Hull, 2, {"8"});
        const ListsState before = state_of(session);
        const std::size_t steps = session.history().steps();

        c.step(session, conflicts);
        const ListsState after = state_of(session);
        // A step that changed nothing would make no history step, so the case has to produce a
        // real difference.
        ASSERT_NE(after, before);
        ASSERT_EQ(session.history().steps(), steps + 1);
        EXPECT_EQ(session.undo_name(), c.name);
        EXPECT_FALSE(session.can_redo());

        // Cleared so that only the notifications sent by the undo are counted.
        changes.clear();
        EXPECT_EQ(session.undo(), c.name);
        EXPECT_EQ(state_of(session), before);
        EXPECT_EQ(session.redo_name(), c.name);
        // The tables hear of exactly the entries that differ.
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].kind, EntryChange::Kind::InPlace);
        // Only hull indexes are compared here: a hull is named either through the all flag or in
        // the index list exactly when it differs between before and after.
        for (std::size_t i = 0; i < before.hulls.size(); ++i) {
            const bool named = changes[0].hulls.all ||
                               std::ranges::find(changes[0].hulls.indexes, i) != changes[0].hulls.indexes.end();
            EXPECT_EQ(named, before.hulls[i] != after.hulls[i]) << "hull " << i;
        }

        EXPECT_EQ(session.redo(), c.name);
        EXPECT_EQ(state_of(session), after);
        EXPECT_EQ(session.undo_name(), c.name);
        EXPECT_FALSE(session.can_redo());
    }
}

TEST_F(SessionHistoryTest, RandomStepsUndoneAllGiveTheStartAndRedoneAllTheEnd)
{
    write_file(src.filePath("ShipHulls_A.xml"), QByteArray::fromStdString(hull_file(40)));
    write_file(src.filePath("ComponentDefinitions_A.xml"), QByteArray::fromStdString(comp_file(40)));
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        analyse();
        std::mt19937 random(seed);
        // pick(n) returns a value from 0 to n − 1, using the generator's output modulo n.
        const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const ListsState start = state_of(session);
        for (int n = 0; n < 30; ++n) {
            // The factor is one of 0.1, 0.2, … 0.9.
            const double factor = 0.1 * (1 + pick(9));
            switch (pick(7)) {
            case 0: session.preview(factor, factor / 2); break;
            case 1: session.recalculate(factor, factor); break;
            case 2: session.reset_values(); break;
            case 3: edit(EntryKind::Hull, pick(40), {std::to_string(pick(50))}); break;
            case 4: edit(EntryKind::Comp, pick(40), {pick(2) ? "" : "0.3", std::to_string(pick(5)) + ",25"}); break;
            case 5: {
                // Up to eleven rows, each from 0 to 44; that range is wider than the 0 to 39 used
                // for single edits.
                std::vector<int> rows(pick(12));
                for (int& r : rows)
                    r = pick(45);
                BulkInput values;
                values.hull = pick(30);
                values.x = 0.1 * pick(20);
                session.apply_to_matches(pick(2) ? EntryKind::Hull : EntryKind::Comp, rows, values);
                break;
            }
            // pick(7) returning 6 lands here: a single conflict record with random type and index,
            // kept or recalculated.
            default: {
                ConflictRecord record;
                record.type = pick(2) ? ConflictRecord::Type::Hull : ConflictRecord::Type::Comp;
                record.idx = static_cast<std::size_t>(pick(40));
                record.new_saved = pick(9);
                record.x_new_saved = 0.5;
                session.resolve_conflicts({record}, {pick(2) ? ConflictChoice::Keep : ConflictChoice::Recalculate});
            }
            }
        }
        const ListsState end = state_of(session);
        // Loops until undo reports that no step is left, then redo does the same; the bounds are
        // wide enough to keep all 30 steps.
        while (session.undo()) {
        }
        EXPECT_EQ(state_of(session), start);
        while (session.redo()) {
        }
        EXPECT_EQ(state_of(session), end);
    }
}

TEST_F(SessionHistoryTest, TheOldestStepsGoBeyondTheBounds)
{
    analyse();
    // Limits are given as {steps, bytes}; the byte bound of 1 MiB plays no part here.
    session.set_history_limits({3, std::size_t{1} << 20});
    for (int i = 1; i <= 5; ++i)
        edit(EntryKind::Hull, 0, {std::to_string(i)});
    EXPECT_EQ(session.history().steps(), 3u);
    while (session.undo()) {
    }
    // Only the steps to 3, 4 and 5 remain, so undoing them all stops at value 2.
    EXPECT_EQ(session.hull_data()[0].new_value, 2) << "the steps to 1 and 2 are gone";

    // A bound of memory: a step that changes every entry of longer lists
    // takes more than two edits of one; alone larger than the bound, it is
    // not kept either.
    write_file(src.filePath("ShipHulls_A.xml"), QByteArray::fromStdString(hull_file(40)));
    analyse();
    edit(EntryKind::Hull, 1, {"7"});
    // The history now holds only this one edit, so its size is the cost of one single-entry step.
    const std::size_t one_edit = session.history().bytes();
    session.set_history_limits({100, 2 * one_edit});
    // The edits to 8 and 9 fill the two-edit byte bound; at that point the oldest step, the edit
    // to 7, has already been dropped.
    edit(EntryKind::Hull, 1, {"8"});
    edit(EntryKind::Hull, 1, {"9"});
    EXPECT_EQ(session.history().steps(), 2u);
    edit(EntryKind::Hull, 1, {"10"});
    EXPECT_EQ(session.history().steps(), 2u) << "the oldest went";
    // Preview changes every entry of the 40-entry list, so the step alone exceeds the bound: it is
    // not kept and the older steps go too.
    session.preview(0.5, 0.5);
    EXPECT_FALSE(session.can_undo());
    EXPECT_EQ(session.history().bytes(), 0u);
    EXPECT_TRUE(session.hull_data()[2].new_value) << "the step is made all the same";

    // No history at all.
    session.set_history_limits({0, 0});
    edit(EntryKind::Hull, 1, {"9"});
    EXPECT_FALSE(session.can_undo());
}

TEST_F(SessionHistoryTest, AStepKeepsOnlyTheEntriesItChanged)
{
    analyse();
    session.preview(0.5, 0.5);
    edit(EntryKind::Hull, 1, {"70"});
    const std::size_t before = session.history().bytes();
    // Recalculate gives every entry but the hand-set one its value again:
    // the same values, so nothing is kept and no step is made.
    session.recalculate(0.5, 0.5);
    EXPECT_EQ(session.undo_name(), "edit of Ship 1");
    EXPECT_EQ(session.history().bytes(), before);
    // Changing only the hull factor alters hulls 0, 2 and 3 but not the hand-set hull 1, and no
    // component, since the weapons factor stays 0.5.
    session.recalculate(0.25, 0.5);
    EXPECT_EQ(session.undo_name(), "Recalculate");
    changes.clear();
    session.undo();
    ASSERT_EQ(changes.size(), 1u);
    // The changed indexes are reported in ascending order.
    EXPECT_EQ(changes[0].hulls.indexes, (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_TRUE(changes[0].comps.indexes.empty() && !changes[0].comps.all);
}

TEST_F(SessionHistoryTest, AnalysisAndResetConfigStartAFreshHistoryAndNoStepTouchesAFile)
{
    analyse();
    edit(EntryKind::Hull, 0, {"4"});
    session.preview(0.5, 0.5);
    session.undo();
    ASSERT_TRUE(session.can_undo() && session.can_redo());
    // A new analysis discards both undo and redo.
    analyse();
    EXPECT_FALSE(session.can_undo());
    EXPECT_FALSE(session.can_redo());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cfg_file))) << "undo and redo write no settings file";

    edit(EntryKind::Hull, 0, {"4"});
    // A false result is treated as success throughout these tests.
    ASSERT_FALSE(session.write_settings(Settings{}));
    const QByteArray saved = read_file(QString::fromStdString(cfg_file));
    edit(EntryKind::Hull, 0, {"5"});
    session.undo();
    session.undo();
    session.redo();
    EXPECT_EQ(read_file(QString::fromStdString(cfg_file)), saved);
    // The source folder still holds exactly two files, so no step wrote anything beside them.
    EXPECT_EQ(QDir(src.path()).entryList(QDir::Files).size(), 2);

    // Resetting the settings also starts a fresh history.
    ASSERT_FALSE(session.reset_settings());
    EXPECT_FALSE(session.can_undo());
    EXPECT_FALSE(session.can_redo());

    // A new step drops what could be redone.
    edit(EntryKind::Hull, 0, {"6"});
    edit(EntryKind::Hull, 0, {"7"});
    session.undo();
    edit(EntryKind::Hull, 1, {"8"});
    EXPECT_FALSE(session.can_redo());
    EXPECT_EQ(session.undo_name(), "edit of Ship 1");
}

TEST_F(SessionHistoryTest, ValuesCountAsKeptWhereTheSettingsFileHoldsThem)
{
    // The listener hears of each change with the values' state told.
    std::vector<bool> heard;
    // The listener reads values_kept at the moment it is called, so each entry of heard records
    // the state right after a change.
    session.set_listener([&](const EntryChange&) { heard.push_back(session.values_kept()); });
    EXPECT_TRUE(session.values_kept());
    analyse();
    EXPECT_TRUE(session.values_kept()) << "an analysis brings the saved values, or none";
    edit(EntryKind::Hull, 0, {"4"});
    EXPECT_FALSE(session.values_kept());
    // The analysis and the edit each notify once: kept after the analysis, not kept after the
    // edit.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    session.undo();
    EXPECT_TRUE(session.values_kept());
    session.redo();
    ASSERT_FALSE(session.write_settings(Settings{}));
    EXPECT_TRUE(session.values_kept());
    session.preview(0.5, 0.5);
    session.undo();
    EXPECT_TRUE(session.values_kept());
    // This undo removes the edit to 4 that was saved, so the values no longer match the settings
    // file.
    session.undo();
    EXPECT_FALSE(session.values_kept()) << "before the save";

    // A step that changes nothing keeps the state.
    session.redo();
    session.preview(0.5, 0.5);
    ASSERT_FALSE(session.write_settings(Settings{}));
    // A second identical Preview changes nothing, so the state stays kept after the save.
    session.preview(0.5, 0.5);
    EXPECT_TRUE(session.values_kept());

    // Without the file, only entries without values lose nothing.
    ASSERT_FALSE(session.reset_settings());
    EXPECT_FALSE(session.values_kept());
    EXPECT_FALSE(heard.back());
    session.reset_values();
    ASSERT_FALSE(session.reset_settings());
    // After reset_values no entry has a value, so losing the file loses nothing.
    EXPECT_TRUE(session.values_kept());
}

} // namespace
} // namespace tolvex::test
