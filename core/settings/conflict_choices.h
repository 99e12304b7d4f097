#pragma once
// The conflict dialog's texts and what its choices do to the entries.

#include "core/model/entries.h"
#include "core/settings/override_matching.h"

#include <string>
#include <vector>

namespace tolvex {

enum class ConflictChoice { Keep, Recalculate };

// "{n} conflict(s) – the original value has changed"
std::string conflict_heading(std::size_t count);
// "{n} conflict(s) resolved."
std::string conflicts_resolved_status(std::size_t count);

// The card's info line, numbers in number text and "–" for an absent value:
//   "Original: {saved} → current: {current}  |  Saved: {new}"
//   "X: {saved}→{current}  Y: {saved}→{current}  |  Saved: X={new} Y={new}"
std::string conflict_info_line(const ConflictRecord& record);

// Applies each record's choice to the entry its index names: Keep restores
// the saved new values and sets "normal"; Recalculate drops the new values
// and leaves "conflict". Either way the conflict is decided: the entry lets
// go of the settings file's record, so that the next save no longer writes
// it. `manual` is not changed. Records whose index names no entry are
// skipped. `choices` holds one choice per record.
void apply_conflict_choices(HullList& hulls, ComponentList& comps, const std::vector<ConflictRecord>& records,
                            const std::vector<ConflictChoice>& choices);

} // namespace tolvex
