#pragma once
// Undo and redo of the steps that change entries' new values and statuses.
// A step keeps only the entries it changed: their indexes and their state
// (new values, `manual`, status and the saved record of a conflict) before
// and after it. The history is bounded by a number of steps and by the
// memory the steps take; the oldest steps go first.

#include "core/model/entries.h"
#include "core/settings/settings_document.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tolvex {

// What a step can change of one entry, kept packed: the new values (an
// absent one as 0) and one byte for which of them are present, `manual`
// and the status.
template <class Entry> struct EntryState;

template <> struct EntryState<HullEntry> {
    using Values = Whole;
    using Record = HullOverride;
};

template <> struct EntryState<ComponentEntry> {
    using Values = std::array<double, 2>;  // X, Y
    using Record = CompOverride;
};

// The entries of one list that a step changed, with their state before and
// after it. Indexes ascending; an entry is listed once.
template <class Entry> class ListStep {
public:
    using Values = typename EntryState<Entry>::Values;
    using Record = typename EntryState<Entry>::Record;

    bool empty() const { return indexes_.empty(); }
    std::size_t size() const { return indexes_.size(); }
    const std::vector<std::uint32_t>& indexes() const { return indexes_; }
    // The memory the step holds (its vectors' capacities).
    std::size_t bytes() const;

    // Gives every entry of the step its state from before (`undo`) or after
    // it. An index outside `list` is skipped.
    void restore(std::vector<Entry>& list, bool undo) const;

private:
    template <class> friend class ListSnapshot;

    struct RecordSwap {
        std::uint32_t index;
        std::shared_ptr<const Record> before;
        std::shared_ptr<const Record> after;
    };
    std::vector<std::uint32_t> indexes_;
    std::vector<Values> before_values_;
    std::vector<Values> after_values_;
    std::vector<std::uint8_t> before_flags_;
    std::vector<std::uint8_t> after_flags_;
    // Only for entries whose saved record changed: rare.
    std::vector<RecordSwap> records_;
};

// The state of the entries that a step may change, taken before it runs;
// compared with the list after it, it gives the step.
template <class Entry> class ListSnapshot {
public:
    // Every entry of `list` when `all`, else those at `indexes` (ascending,
    // each once, inside the list).
    ListSnapshot(const std::vector<Entry>& list, bool all, std::span<const std::size_t> indexes);

    // The entries whose state differs now.
    ListStep<Entry> changes(const std::vector<Entry>& list) const;
    // Gives the entries their state from before again, after a change that
    // could not be finished. Allocates nothing.
    void restore(std::vector<Entry>& list) const noexcept;

private:
    using Values = typename EntryState<Entry>::Values;
    using Record = typename EntryState<Entry>::Record;

    std::size_t index_at(std::size_t i) const { return all_ ? i : indexes_[i]; }

    bool all_;
    std::size_t count_;
    std::vector<std::size_t> indexes_;
    std::vector<Values> values_;
    std::vector<std::uint8_t> flags_;
    // The entries that held a saved record, ascending, with it.
    std::vector<std::pair<std::size_t, std::shared_ptr<const Record>>> records_;
};

// One user action: its name ("Preview", "edit of Probe") and what it changed.
struct HistoryStep {
    std::string name;
    ListStep<HullEntry> hulls;
    ListStep<ComponentEntry> comps;

    bool empty() const { return hulls.empty() && comps.empty(); }
    std::size_t bytes() const;
};

struct HistoryLimits {
    std::size_t steps = 100;
    std::size_t bytes = std::size_t{256} << 20;  // 256 MiB
};

// The steps that can be undone, newest last, and those undone that can be
// redone. Each state of the entries that the history knows has a number:
// state() is the current one.
class History {
public:
    explicit History(HistoryLimits limits = {}) : limits_(limits) {}

    // Whether steps are kept at all (limits of no steps or no bytes: no).
    bool recording() const { return limits_.steps > 0 && limits_.bytes > 0; }

    // Forgets every step; the entries are in a state of a new number.
    void clear();
    // A step just done: it can be undone, the steps undone before can no
    // longer be redone. Then the oldest steps go while there are more than
    // the limits allow (the new one too when it alone is larger). An empty
    // step is not kept and changes nothing; when memory runs out, the
    // history stays as it was.
    void record(HistoryStep step);

    bool can_undo() const { return !done_.empty(); }
    bool can_redo() const { return !undone_.empty(); }
    // The name of the step that undo takes back or redo brings back; empty
    // when there is none.
    const std::string& undo_name() const;
    const std::string& redo_name() const;

    // Moves the last step to the redo side and gives it, to be taken back;
    // nullptr when there is none. redo() the other way round. When memory
    // runs out, the history stays as it was.
    const HistoryStep* undo();
    const HistoryStep* redo();

    std::uint64_t state() const { return state_; }
    std::size_t steps() const { return done_.size() + undone_.size(); }
    // Memory held by all steps.
    std::size_t bytes() const { return bytes_; }

private:
    struct Kept {
        HistoryStep step;
        std::uint64_t before;  // state numbers
        std::uint64_t after;
        std::size_t bytes;
    };
    void drop_oldest();

    HistoryLimits limits_;
    std::deque<Kept> done_;      // oldest first
    std::vector<Kept> undone_;   // the next to redo last
    std::size_t bytes_ = 0;
    std::uint64_t state_ = 0;
    std::uint64_t next_state_ = 1;
};

} // namespace tolvex
