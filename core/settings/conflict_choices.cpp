// Texts of the conflict dialog and the application of its choices.

#include "core/settings/conflict_choices.h"

namespace tolvex {

namespace {

// Shown in place of an absent value on the conflict card's info line.
const char* const ABSENT = "–";

// Gives the number text for a present value and the absent mark otherwise; T is whatever
// number_text accepts.
template <typename T> std::string shown(const std::optional<T>& v) { return v ? number_text(*v) : ABSENT; }

} // namespace

std::string conflict_heading(std::size_t count)
{
    return std::to_string(count) + " conflict(s) – the original value has changed";
}

std::string conflicts_resolved_status(std::size_t count)
{
    return std::to_string(count) + " conflict(s) resolved.";
}

std::string conflict_info_line(const ConflictRecord& r)
{
    if (r.type == ConflictRecord::Type::Hull)
        return "Original: " + shown(r.orig_saved) + " → current: " + number_text(r.orig_current) +
               "  |  Saved: " + shown(r.new_saved);
    // On the component line, each axis shows its saved original then its current one, then both
    // saved new values, for example "X: 1→2  Y: –→3  |  Saved: X=4 Y=–".
    return "X: " + shown(r.x_orig_saved) + "→" + shown(r.x_orig_current) + "  Y: " + shown(r.y_orig_saved) + "→" +
           shown(r.y_orig_current) + "  |  Saved: X=" + shown(r.x_new_saved) + " Y=" + shown(r.y_new_saved);
}

void apply_conflict_choices(HullList& hulls, ComponentList& comps, const std::vector<ConflictRecord>& records,
                            const std::vector<ConflictChoice>& choices)
{
    // Stops at the shorter of the two vectors, so a record without a choice is left untouched.
    for (std::size_t i = 0; i < records.size() && i < choices.size(); ++i) {
        const ConflictRecord& r = records[i];
        const bool keep = choices[i] == ConflictChoice::Keep;
        // Keep brings back the saved new values with status normal; Recalculate clears them and
        // leaves the entry marked conflict.
        const EntryStatus status = keep ? EntryStatus::Normal : EntryStatus::Conflict;
        if (r.type == ConflictRecord::Type::Hull) {
            // An index past the end of the list is skipped rather than read.
            if (r.idx >= hulls.size())
                continue;
            HullEntry& e = hulls[r.idx];
            e.new_value = keep ? r.new_saved : std::nullopt;
            e.status = status;
            e.conflict_record.reset();  // decided: a save no longer writes the saved record
        } else {
            if (r.idx >= comps.size())
                continue;
            ComponentEntry& e = comps[r.idx];
            e.x_new = keep ? r.x_new_saved : std::nullopt;
            e.y_new = keep ? r.y_new_saved : std::nullopt;
            e.status = status;
            e.conflict_record.reset();
        }
    }
}

} // namespace tolvex
