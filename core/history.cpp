/*
 * Records undo steps by comparison. A ListSnapshot packs the values and a flag byte of each entry
 * an action may touch. Its changes() compares them with the list afterwards and builds a ListStep
 * holding only the entries that differ, with both sides. ListStep::restore writes one side back
 * for undo or redo, and ListSnapshot::restore puts the whole snapshot back after an action that
 * could not finish. History moves steps between a done deque and an undone vector, sums their
 * memory in bytes_, gives each state a number and drops the oldest steps to fit its limits.
 */
#include "core/history.h"

#include <algorithm>
#include <bit>

namespace tolvex {

namespace {

// The flag byte: which values are present, `manual`, the status.
constexpr std::uint8_t HAS_FIRST = 1;
constexpr std::uint8_t HAS_SECOND = 2;
constexpr std::uint8_t MANUAL = 4;
// The status takes the bits from 3 up, e.g. first value present, manual, Conflict (2) gives 1 | 4
// | 16 = 21.
constexpr unsigned STATUS_SHIFT = 3;

std::uint8_t flags_of(bool first, bool second, bool manual, EntryStatus status)
{
    return static_cast<std::uint8_t>((first ? HAS_FIRST : 0) | (second ? HAS_SECOND : 0) | (manual ? MANUAL : 0) |
                                      (static_cast<unsigned>(status) << STATUS_SHIFT));
}

// Drops the three low flag bits: 21 >> 3 = 2, Conflict.
EntryStatus status_of(std::uint8_t flags) { return static_cast<EntryStatus>(flags >> STATUS_SHIFT); }

// A ship hull has one value, so HAS_SECOND is never set for it.
std::uint8_t flags(const HullEntry& e) { return flags_of(e.new_value.has_value(), false, e.manual, e.status); }
std::uint8_t flags(const ComponentEntry& e)
{
    return flags_of(e.x_new.has_value(), e.y_new.has_value(), e.manual, e.status);
}

// An absent value is packed as 0; only the flag byte tells absence, and set() turns it back into
// nullopt.
Whole values(const HullEntry& e) { return e.new_value.value_or(0); }
std::array<double, 2> values(const ComponentEntry& e) { return {e.x_new.value_or(0.0), e.y_new.value_or(0.0)}; }

// Bit for bit: a restored value is the value that was there, -0.0 included.
bool same(Whole a, Whole b) { return a == b; }
// Comparing bits also makes a NaN equal to itself, so an unchanged NaN is not taken for a change.
bool same(const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    return std::bit_cast<std::uint64_t>(a[0]) == std::bit_cast<std::uint64_t>(b[0]) &&
           std::bit_cast<std::uint64_t>(a[1]) == std::bit_cast<std::uint64_t>(b[1]);
}

void set(HullEntry& e, Whole value, std::uint8_t f)
{
    e.new_value = (f & HAS_FIRST) ? std::optional<Whole>(value) : std::nullopt;
    e.manual = (f & MANUAL) != 0;
    e.status = status_of(f);
}

void set(ComponentEntry& e, const std::array<double, 2>& v, std::uint8_t f)
{
    e.x_new = (f & HAS_FIRST) ? std::optional<double>(v[0]) : std::nullopt;
    e.y_new = (f & HAS_SECOND) ? std::optional<double>(v[1]) : std::nullopt;
    e.manual = (f & MANUAL) != 0;
    e.status = status_of(f);
}

// Counts capacity, not size, so room reserved but unused is part of the total.
template <class T> std::size_t held(const std::vector<T>& v) { return v.capacity() * sizeof(T); }

} // namespace

// ---- ListStep ---------------------------------------------------------------

template <class Entry> std::size_t ListStep<Entry>::bytes() const
{
    std::size_t n = held(indexes_) + held(before_values_) + held(after_values_) + held(before_flags_) +
                    held(after_flags_) + held(records_);
    // A record kept alive only by the step counts too.
    n += records_.size() * 2 * sizeof(Record);
    return n;
}

template <class Entry> void ListStep<Entry>::restore(std::vector<Entry>& list, bool undo) const
{
    // Undo takes the before side and redo the after side, from parallel vectors indexed alike.
    const std::vector<Values>& vals = undo ? before_values_ : after_values_;
    const std::vector<std::uint8_t>& flags = undo ? before_flags_ : after_flags_;
    for (std::size_t i = 0; i < indexes_.size(); ++i) {
        // An index past the end of the current list is skipped, not written.
        if (indexes_[i] < list.size())
            set(list[indexes_[i]], vals[i], flags[i]);
    }
    for (const RecordSwap& r : records_) {
        if (r.index < list.size())
            list[r.index].conflict_record = undo ? r.before : r.after;
    }
}

// ---- ListSnapshot -------------------------------------------------------------

template <class Entry>
ListSnapshot<Entry>::ListSnapshot(const std::vector<Entry>& list, bool all, std::span<const std::size_t> indexes)
    : all_(all), count_(all ? list.size() : indexes.size())
{
    // With all_, no index vector is kept and index_at(i) is just i.
    if (!all_)
        indexes_.assign(indexes.begin(), indexes.end());
    values_.reserve(count_);
    flags_.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) {
        // No bounds check: the indexes must be inside the list, as the header requires.
        const Entry& e = list[index_at(i)];
        values_.push_back(values(e));
        flags_.push_back(flags(e));
        // Filled while i ascends, so records_ is ascending, and changes() and restore() can walk
        // it with one iterator.
        if (e.conflict_record)
            records_.emplace_back(index_at(i), e.conflict_record);
    }
}

template <class Entry> ListStep<Entry> ListSnapshot<Entry>::changes(const std::vector<Entry>& list) const
{
    ListStep<Entry> step;
    auto record = records_.begin();  // the snapshot's records, in step with i
    for (std::size_t i = 0; i < count_; ++i) {
        const std::size_t idx = index_at(i);
        // Indexes ascend, so once one is past the end all later ones are too.
        if (idx >= list.size())
            break;
        const Entry& e = list[idx];
        std::shared_ptr<const Record> before;
        // An entry with no record in the snapshot leaves before null, so a record gained since
        // counts as a change.
        if (record != records_.end() && record->first == idx)
            before = (record++)->second;
        const Values now = values(e);
        const std::uint8_t f = flags(e);
        // Compares pointers: a record replaced by an equal copy still counts as changed.
        const bool record_changed = before != e.conflict_record;
        if (same(now, values_[i]) && f == flags_[i] && !record_changed)
            continue;
        // Stored as 32 bits to keep the step small.
        const auto at = static_cast<std::uint32_t>(idx);
        step.indexes_.push_back(at);
        step.before_values_.push_back(values_[i]);
        step.after_values_.push_back(now);
        step.before_flags_.push_back(flags_[i]);
        step.after_flags_.push_back(f);
        if (record_changed)
            step.records_.push_back({at, std::move(before), e.conflict_record});
    }
    // Room asked for while growing and not used is given back.
    step.indexes_.shrink_to_fit();
    step.before_values_.shrink_to_fit();
    step.after_values_.shrink_to_fit();
    step.before_flags_.shrink_to_fit();
    step.after_flags_.shrink_to_fit();
    step.records_.shrink_to_fit();
    return step;
}

template <class Entry> void ListSnapshot<Entry>::restore(std::vector<Entry>& list) const noexcept
{
    auto record = records_.begin();  // in step with i, as in changes()
    for (std::size_t i = 0; i < count_; ++i) {
        const std::size_t idx = index_at(i);
        if (idx >= list.size())
            break;
        set(list[idx], values_[i], flags_[i]);
        if (record != records_.end() && record->first == idx)
            list[idx].conflict_record = (record++)->second;
        else
            list[idx].conflict_record.reset();
    }
}

// The member templates are defined only here, so both entry kinds are instantiated explicitly.
template class ListStep<HullEntry>;
template class ListStep<ComponentEntry>;
template class ListSnapshot<HullEntry>;
template class ListSnapshot<ComponentEntry>;

// ---- History ------------------------------------------------------------------

std::size_t HistoryStep::bytes() const { return name.capacity() + hulls.bytes() + comps.bytes(); }

void History::clear()
{
    done_.clear();
    undone_.clear();
    bytes_ = 0;
    // A fresh number, so no remembered state number matches the entries any more.
    state_ = next_state_++;
}

void History::record(HistoryStep step)
{
    if (step.empty())
        return;
    // The step goes in first: when that runs out of memory, nothing changed.
    const std::size_t size = step.bytes() + sizeof(Kept);
    const std::uint64_t after = next_state_;
    done_.push_back({std::move(step), state_, after, size});
    ++next_state_;
    // A new step ends the redo side: the undone steps' bytes leave the total with them.
    for (const Kept& k : undone_)
        bytes_ -= k.bytes;
    undone_.clear();
    bytes_ += size;
    state_ = after;
    // The loop can drop the new step itself: with a byte limit below its size, or a step limit of
    // 0, done_ ends empty.
    while (!done_.empty() && (done_.size() > limits_.steps || bytes_ > limits_.bytes))
        drop_oldest();
}

void History::drop_oldest()
{
    // Caller keeps done_ non-empty.
    bytes_ -= done_.front().bytes;
    done_.pop_front();
}

const std::string& History::undo_name() const
{
    // A static empty string so a reference can be returned when there is no step.
    static const std::string none;
    return done_.empty() ? none : done_.back().step.name;
}

const std::string& History::redo_name() const
{
    static const std::string none;
    return undone_.empty() ? none : undone_.back().step.name;
}

const HistoryStep* History::undo()
{
    if (done_.empty())
        return nullptr;
    // If push_back throws, done_ is untouched; the pop comes only after it succeeds.
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    state_ = undone_.back().before;
    // The pointer stays valid until the next call that changes the history.
    return &undone_.back().step;
}

const HistoryStep* History::redo()
{
    if (undone_.empty())
        return nullptr;
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    // The state number returns to the one recorded after the step, so state() matches what it was
    // before the undo.
    state_ = done_.back().after;
    return &done_.back().step;
}

} // namespace tolvex
