// Matching saved overrides against freshly read entries.

#include "core/settings/override_matching.h"

#include <cmath>
#include <memory>

namespace tolvex {

const char* conflict_type_name(ConflictRecord::Type type)
{
    return type == ConflictRecord::Type::Hull ? "hull" : "comp";
}

namespace {

// Equal when both are absent or both are numbers of the same value.
bool same_value(const std::optional<double>& a, const std::optional<double>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

// The record under `key`: nothing when there is none, the error text when
// the value found there is not a usable record.
template <typename Record>
const OverrideSlot<Record>* find_record(const OverrideMap<Record>& map, const std::string& key)
{
    const auto it = map.records.find(key);
    return it == map.records.end() ? nullptr : &it->second;
}

// What tells the two kinds of entry apart: whether the saved originals are
// the entry's, taking the saved new values, and the values of a conflict.

bool same_originals(const HullEntry& e, const HullOverride& r)
{
    return r.original && *r.original == e.original;
}

bool same_originals(const ComponentEntry& e, const CompOverride& r)
{
    return same_value(r.x_orig, e.x_orig) && same_value(r.y_orig, e.y_orig);
}

void take_saved(HullEntry& e, const HullOverride& r)
{
    e.new_value = r.new_value;
}

// A saved coordinate that is not a finite number (NaN or an infinity, which
// only a hand-edited settings file holds) would be written into a data file
// that the game cannot read: it counts as absent, so the factor fills it.
std::optional<double> finite_only(std::optional<double> v)
{
    return v && std::isfinite(*v) ? v : std::nullopt;
}

void take_saved(ComponentEntry& e, const CompOverride& r)
{
    e.x_new = finite_only(r.x_new);
    e.y_new = finite_only(r.y_new);
}

void set_conflict_values(ConflictRecord& c, const HullEntry& e, const HullOverride& r)
{
    c.type = ConflictRecord::Type::Hull;
    c.orig_saved = r.original;
    c.orig_current = e.original;
    c.new_saved = r.new_value;
}

void set_conflict_values(ConflictRecord& c, const ComponentEntry& e, const CompOverride& r)
{
    c.type = ConflictRecord::Type::Comp;
    c.x_orig_saved = r.x_orig;
    c.x_orig_current = e.x_orig;
    c.y_orig_saved = r.y_orig;
    c.y_orig_current = e.y_orig;
    c.x_new_saved = finite_only(r.x_new);
    c.y_new_saved = finite_only(r.y_new);
}

// Matches one list, appending its conflicts in list order; gives the error
// of the first malformed record.
template <typename Entry, typename Record>
std::optional<std::string> match_list(std::vector<Entry>& list, const OverrideMap<Record>& map,
                                      std::string (*key)(const Entry&, std::size_t),
                                      std::vector<ConflictRecord>& conflicts)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        Entry& entry = list[i];
        const OverrideSlot<Record>* slot = find_record(map, key(entry, i));
        if (!slot) {
            entry.status = EntryStatus::New;
            entry.conflict_record.reset();
            continue;
        }
        if (const auto* error = std::get_if<std::string>(slot))
            return *error;
        const Record& rec = std::get<Record>(*slot);
        if (same_originals(entry, rec)) {
            take_saved(entry, rec);
            entry.manual = false;
            entry.status = EntryStatus::Normal;
            entry.conflict_record.reset();
        } else {
            entry.status = EntryStatus::Conflict;
            entry.conflict_record = std::make_shared<const Record>(rec);
            ConflictRecord c;
            c.idx = i;
            c.label = entry.label();
            set_conflict_values(c, entry, rec);
            conflicts.push_back(std::move(c));
        }
    }
    return std::nullopt;
}

} // namespace

MatchResult match_overrides(HullList& hulls, ComponentList& comps, const ParsedSettings& doc)
{
    MatchResult result;
    if (doc.hull_overrides.error) {
        result.error = doc.hull_overrides.error;
        return result;
    }
    if (doc.comp_overrides.error) {
        result.error = doc.comp_overrides.error;
        return result;
    }
    result.error = match_list(hulls, doc.hull_overrides, hull_override_key, result.conflicts);
    if (!result.error)
        result.error = match_list(comps, doc.comp_overrides, comp_override_key, result.conflicts);
    return result;
}

} // namespace tolvex
