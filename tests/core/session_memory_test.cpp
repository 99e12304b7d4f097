// The session's commands when memory runs out: each command is run again
// and again with the first, the second, the third… allocation of this
// thread failing, until it runs through. Every failure must leave the
// entries, the history and the unsaved mark exactly as they were, tell the
// tables nothing, and leave a session in which the command then does what
// it does with room.

#include "tests/support/session_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <ostream>
#include <string>

// The allocation that fails is counted by this program's own operator new.
// The sanitizers bring their own, and Windows builds are not tried.
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define TOLVEX_COUNTED_ALLOCATIONS 1

namespace {
// 0: every allocation is served; n: the n-th allocation from now fails.
thread_local std::size_t allocations_until_failure = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (allocations_until_failure != 0 && --allocations_until_failure == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
#endif

namespace tolvex::test {
namespace {

// What a command may change: the entries (a saved record as whether there
// is one, so that the states of two runs compare), the history and the
// unsaved mark.
struct SessionState {
    std::string entries;
    std::string undo_name;
    std::string redo_name;
    std::size_t steps = 0;
    std::size_t history_bytes = 0;
    bool kept = false;
    bool operator==(const SessionState&) const = default;
};

std::string optional_text(const auto& v) { return v ? std::to_string(*v) : "-"; }

[[maybe_unused]] SessionState state_of_session(const Session& s)
{
    SessionState st{{}, s.undo_name(), s.redo_name(), s.history().steps(), s.history().bytes(), s.values_kept()};
    for (const HullEntry& e : s.hull_data())
        st.entries += optional_text(e.new_value) + (e.manual ? " manual " : " ") + status_name(e.status) +
                      (e.conflict_record ? " saved; " : "; ");
    for (const ComponentEntry& e : s.comp_data())
        st.entries += optional_text(e.x_new) + " " + optional_text(e.y_new) + (e.manual ? " manual " : " ") +
                      status_name(e.status) + (e.conflict_record ? " saved; " : "; ");
    return st;
}

[[maybe_unused]] void PrintTo(const SessionState& s, std::ostream* out)
{
    *out << s.entries << " | undo " << s.undo_name << " | redo " << s.redo_name << " | " << s.steps << " steps, "
         << s.history_bytes << " bytes" << (s.kept ? ", kept" : ", unsaved");
}

using SessionMemoryTest = SessionFixture;

TEST_F(SessionMemoryTest, ACommandThatRunsOutOfMemoryAnywhereChangesNothing)
{
#ifndef TOLVEX_COUNTED_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted only without the sanitizers, which bring their own operator new";
#else
    BulkInput hull_value;
    hull_value.hull = 5;
    BulkInput comp_values;
    comp_values.x = 0.5;
    comp_values.y = 0.75;
    const std::vector<int> rows = {3, 0, 2};
    const ParseResult other_doc = parse_settings(
        R"({"hull_overrides": {"ShipHulls_A.xml::0": {"original": 10, "new_value": 2},
                                "ShipHulls_A.xml::3": {"original": 99, "new_value": 7}},
            "comp_overrides": {"ComponentDefinitions_A.xml::103::3": {"x_orig": 9.0, "y_orig": 3.75, "x_new": 1.5, "y_new": null}}})");
    ASSERT_TRUE(other_doc.doc);
    struct Case {
        const char* name;
        std::function<void(Session&, const std::vector<ConflictRecord>&)> run;
        bool undone_first = false;  // the command runs after one step was undone
    };
    const Case cases[] = {
        {"Preview", [](Session& s, auto&) { s.preview(0.5, 0.25); }},
        {"Recalculate", [](Session& s, auto&) { s.recalculate(0.5, 0.25); }},
        {"Reset values", [](Session& s, auto&) { s.reset_values(); }},
        {"edit of a ship hull",
         [](Session& s, auto&) { s.apply_edit(EntryKind::Hull, 3, std::vector<std::string>{"44"}); }},
        {"edit of a component",
         [](Session& s, auto&) { s.apply_edit(EntryKind::Comp, 1, std::vector<std::string>{"", "2,5"}); }},
        {"apply to ship hulls", [&](Session& s, auto&) { s.apply_to_matches(EntryKind::Hull, rows, hull_value); }},
        {"apply to components", [&](Session& s, auto&) { s.apply_to_matches(EntryKind::Comp, rows, comp_values); }},
        {"conflict choices",
         [](Session& s, const std::vector<ConflictRecord>& records) {
             s.resolve_conflicts(records, {ConflictChoice::Recalculate, ConflictChoice::Keep});
         }},
        {"Load config", [&](Session& s, auto&) { s.restore_saved(*other_doc.doc); }},
        {"undo", [](Session& s, auto&) { s.undo(); }},
        {"redo", [](Session& s, auto&) { s.redo(); }, true},
        {"Preview after an undo", [](Session& s, auto&) { s.preview(0.5, 0.25); }, true},
    };
    std::size_t told = 0;  // changes the listener was told of
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A session with conflicts, saved values, a step to undo and
        // (undone_first) one to redo.
        const auto prepare = [&] {
            // A new session each time: one that ran the command holds room
            // from then (the redo list's, for one).
            session = Session(cfg_file);
            // Told after the change is made, the listener lets nothing out:
            // this one only counts.
            session.set_listener([&told](const EntryChange&) { ++told; });
            std::vector<ConflictRecord> conflicts = analyse_with_conflicts();
            edit(EntryKind::Hull, 2, {"8"});
            edit(EntryKind::Comp, 0, {"0.3", ""});
            if (c.undone_first)
                session.undo();
            told = 0;
            return conflicts;
        };
        std::vector<ConflictRecord> conflicts = prepare();
        c.run(session, conflicts);
        const SessionState done = state_of_session(session);

        std::size_t failures = 0;
        for (std::size_t n = 1;; ++n) {
            conflicts = prepare();
            const SessionState before = state_of_session(session);
            const ListsState entries_before = state_of(session);  // the very records too
            const std::uint64_t history_before = session.history().state();
            ASSERT_NE(before, done);
            bool failed = false;
            allocations_until_failure = n;
            try {
                c.run(session, conflicts);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            const bool reached = allocations_until_failure == 0;
            allocations_until_failure = 0;
            if (!failed) {
                // Without a failure, or with one that the command got over
                // (less room given back, the tables told of every entry).
                SessionState now = state_of_session(session);
                now.history_bytes = done.history_bytes;
                EXPECT_EQ(now, done) << "allocation " << n;
                if (!reached)
                    break;
                continue;
            }
            ++failures;
            EXPECT_EQ(state_of_session(session), before) << "allocation " << n;
            EXPECT_TRUE(state_of(session) == entries_before) << "allocation " << n;
            EXPECT_EQ(session.history().state(), history_before) << "allocation " << n;
            EXPECT_EQ(told, 0u) << "allocation " << n;
            c.run(session, conflicts);
            EXPECT_EQ(state_of_session(session), done) << "allocation " << n;
            ASSERT_LT(n, 1000u) << "the command never runs through";
        }
        EXPECT_GT(failures, 0u);
    }
#endif
}

} // namespace
} // namespace tolvex::test
