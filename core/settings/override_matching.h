#pragma once
// Override matching: brings the saved new values of a settings document back
// onto the entries and sets every entry's status.

#include "core/model/entries.h"
#include "core/settings/settings_document.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvex {

// One entry whose saved original differs from its current one: copies of the
// values the conflict dialog shows and needs; the entry is named by index.
struct ConflictRecord {
    enum class Type { Hull, Comp };
    Type type = Type::Hull;
    std::size_t idx = 0;  // index in hull_data (Hull) or comp_data (Comp)
    std::string label;

    // Ship hull records.
    std::optional<Whole> orig_saved;
    Whole orig_current = 0;
    std::optional<Whole> new_saved;

    // Component records.
    std::optional<double> x_orig_saved;
    std::optional<double> x_orig_current;
    std::optional<double> y_orig_saved;
    std::optional<double> y_orig_current;
    std::optional<double> x_new_saved;
    std::optional<double> y_new_saved;
};

// "hull" or "comp"
const char* conflict_type_name(ConflictRecord::Type type);

struct MatchResult {
    // Hull conflicts in list order, then component conflicts in list order.
    std::vector<ConflictRecord> conflicts;
    // Set when matching stopped: an override map that is not an object (then
    // no entry changed), or a malformed record under an entry's key.
    std::optional<std::string> error;
};

// For every entry, in list order, the record under its key decides:
//  - none: status "new"; new values and `manual` stay;
//  - originals equal (by value; for components X and Y each, absent equal
//    only to absent): the record's new values (null gives absent), `manual`
//    false, status "normal";
//  - originals differ: status "conflict", new values and `manual` stay, a
//    ConflictRecord is added, and the entry keeps the record as read
//    (`conflict_record`, dropped by the other two cases) for the next save.
// A missing override map counts as empty. A record that is not an object or
// lacks a field stops matching at its entry: the entries before it keep what
// matching gave them, that entry and all after it (all components, when the
// stop is among the ship hulls) keep what they had, and `error` tells why.
MatchResult match_overrides(HullList& hulls, ComponentList& comps, const ParsedSettings& doc);

} // namespace tolvex
