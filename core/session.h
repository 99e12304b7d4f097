#pragma once
// One session of work without a window: the entry lists of the last analysis,
// the settings file, and the commands that read, change and write them. The
// window and the apply command both drive a session, so both run the same
// steps and write the same bytes.
//
// Every command that changes entries does it through change(), the one
// place that knows which entries a command changed; it tells the listener
// after each change, and keeps the command as a step that can be undone.

#include "core/data/analysis.h"
#include "core/model/bulk_apply.h"
#include "core/settings/conflict_choices.h"
#include "core/model/detail_edit.h"
#include "core/views/entry_detail.h"
#include "core/data/file_writer.h"
#include "core/history.h"
#include "core/settings/override_matching.h"
#include "core/model/scaling.h"
#include "core/settings/settings_document.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// The error boxes of the commands of this file when memory runs out in them.
inline constexpr const char* UNDO_OUT_OF_MEMORY = "Not enough memory to undo; nothing was changed.";
inline constexpr const char* REDO_OUT_OF_MEMORY = "Not enough memory to redo; nothing was changed.";
inline constexpr const char* CONFLICTS_OUT_OF_MEMORY = "Not enough memory to apply the choices; nothing was changed.";
// After "Config could not be loaded:": the folders and factors were taken over.
inline constexpr const char* SAVED_VALUES_OUT_OF_MEMORY =
    "Not enough memory to bring the saved values back; the entries were not changed.";
// A command was done, but the window could not show all of it at once; it
// shows the entries anew as soon as it can.
inline constexpr const char* VIEWS_OUT_OF_MEMORY = "Not enough memory to show the changes; the values were changed.";

// The entries of one list that a command changed.
struct ChangedEntries {
    bool all = false;                  // every entry of the list
    std::vector<std::size_t> indexes;  // otherwise these, ascending, each once

    bool none() const { return !all && indexes.empty(); }
};

// What one command changed.
struct EntryChange {
    // Fresh: the lists were replaced, or every entry starts over (statuses
    // set anew, values reset): whoever shows them shows every entry anew.
    // InPlace: the entries named below changed their values or status and
    // keep their places.
    enum class Kind : unsigned char { Fresh, InPlace };
    Kind kind = Kind::InPlace;
    ChangedEntries hulls;
    ChangedEntries comps;

    // Every entry of both lists, shown anew.
    static EntryChange fresh();
    // Every entry of both lists, in place.
    static EntryChange every_entry();
    // These entries of one list, in place; `indexes` in any order, repeats
    // and indexes outside the list allowed (dropped by change()).
    static EntryChange entries(EntryKind kind, std::vector<std::size_t> indexes);
};

// What an analysis gives besides the new lists.
struct AnalyseOutcome {
    // "Analysis: {n} ShipHull files ({m} entries)  ·  …"
    std::string status;
    std::size_t hull_files = 0;  // files read of each kind
    std::size_t comp_files = 0;
    // The conflicts of the saved values, hull conflicts first.
    std::vector<ConflictRecord> conflicts;
    // Why the saved values could not be brought back: the settings file is
    // missing or could not be read, or matching stopped. Nothing when they
    // came back, or when the session has no settings file.
    std::optional<std::string> saved_error;
};

class Session {
public:
    using Listener = std::function<void(const EntryChange&)>;

    // `settings_file`: the settings file that the analysis brings saved
    // values back from and that write_settings and reset_settings write and
    // delete (bytes of its path); empty: none.
    explicit Session(std::string settings_file);

    const std::string& settings_file() const { return settings_file_; }

    // Entries of the last analysis. Each analysis replaces both lists; every
    // other command changes entries in place.
    const HullList& hull_data() const { return hull_data_; }
    const ComponentList& comp_data() const { return comp_data_; }
    std::size_t size(EntryKind kind) const;
    // No entries in either list: the commands that need entries say
    // "Please analyze first." instead.
    bool empty() const { return hull_data_.empty() && comp_data_.empty(); }
    // "{file name}: {reason}" for each data file of the last analysis that
    // could not be read or is not well-formed, or whose bytes were replaced.
    const std::vector<std::string>& unread_files() const { return unread_files_; }

    // Called after every change of the entries; one listener, replaced by
    // the next call (an empty one removes it). The change is made by then:
    // the listener lets no exception out.
    void set_listener(Listener listener) { listener_ = std::move(listener); }

    // ---- Commands ------------------------------------------------------

    // Reads the files into fresh lists, then brings the saved values of the
    // settings file back (match_overrides), which sets every entry's status.
    // A settings file that is missing or cannot be read or matched leaves
    // the entries "new" as read (matched ones before a stop keep what
    // matching gave them). One change: Fresh. The history starts anew, and
    // the values count as kept (see values_kept).
    AnalyseOutcome analyse(const DataFiles& files, const ReadProgress& progress = {});

    // Brings the saved values of a settings document back onto the current
    // entries (match_overrides). One change, Fresh, also when matching
    // stopped. The step: "Load config".
    MatchResult restore_saved(const ParsedSettings& doc);

    // Each command below is one step that undo() takes back, named as
    // given: "Preview", "Recalculate", "Reset values", "edit of {name}",
    // "apply to {n} matches", "conflict choices", "Load config". A command
    // that changes nothing leaves the history as it is. A command that runs
    // out of memory throws std::bad_alloc and leaves the entries, the
    // history and values_kept() as they were (while the history keeps
    // steps: without one, as for the apply command, the entries may be
    // changed in part).

    // Preview: every absent new value is filled with the factors.
    void preview(double hull_factor, double comp_factor);
    // Recalculate: every entry not set by hand is computed anew.
    RecalcCounts recalculate(double hull_factor, double comp_factor);
    // Reset values: every new value and `manual` flag removed; statuses stay.
    // Change: Fresh.
    void reset_values();

    // A hand edit of entry `idx`: the value field texts (one for a ship hull,
    // X and Y for a component), applied as apply_hull_text and
    // apply_comp_texts do. Refused texts and an index that names no entry
    // change nothing (an empty result).
    EditResult apply_edit(EntryKind kind, std::size_t idx, std::span<const std::string> texts);

    // Bulk apply of the values read from the bulk fields to the entries
    // `rows` of one list; the number of entries changed. The step:
    // "apply to {n} matches".
    std::size_t apply_to_matches(EntryKind kind, std::span<const int> rows, const BulkInput& values);

    // The conflict dialog's choices, one per record. Change: Fresh.
    void resolve_conflicts(const std::vector<ConflictRecord>& records, const std::vector<ConflictChoice>& choices);

    // Deletes the settings file; then every entry is "new" (values and
    // `manual` stay; change: Fresh) and the history starts anew. A file
    // that cannot be deleted gives its reason and changes nothing.
    std::optional<std::string> reset_settings();

    // ---- Settings file and data files ----------------------------------

    ParseResult read_settings(SettingsPart part = SettingsPart::Everything) const;
    // The settings document of `settings` and the current entries.
    ConfigData config_data(const Settings& settings) const;
    // Writes that document into the settings file (its folder made when
    // missing); nothing on success, else the reason (SETTINGS_OUT_OF_MEMORY
    // when memory runs out). Written, the values count as kept.
    std::optional<std::string> write_settings(const Settings& settings);

    // Whether saving into `dst` replaces the files read (see
    // target_is_source_folder).
    bool target_is_source(std::string_view src, std::string_view dst) const;
    SaveResult save_files(const std::string& dst, std::string_view line_end = PLATFORM_LINE_END,
                          const FileProgress& progress = {}) const;

    // ---- Entry details -------------------------------------------------

    // What the detail panel shows of entry `idx`; nothing when it names no entry.
    std::optional<EntryDetail> detail(EntryKind kind, std::size_t idx) const;
    // The size preview of typed field texts; nothing when the drawing stays
    // as it is (see typed_drawing) or `idx` names no entry.
    std::optional<PreviewDrawing> typed_drawing(EntryKind kind, std::size_t idx,
                                                std::span<const std::string> texts) const;

    // ---- Undo and redo -------------------------------------------------

    // Neither touches a file. Each gives the entries of the step their
    // state from before (undo) or after it (redo); the listener hears of the
    // entries it changed (InPlace). The step's name; nothing when there is
    // no step to undo or redo. When memory runs out (std::bad_alloc), the
    // entries and the history stay as they were.
    std::optional<std::string> undo();
    std::optional<std::string> redo();
    bool can_undo() const { return history_.can_undo(); }
    bool can_redo() const { return history_.can_redo(); }
    // The name of the step undo() or redo() would take; empty when none.
    const std::string& undo_name() const { return history_.undo_name(); }
    const std::string& redo_name() const { return history_.redo_name(); }
    const History& history() const { return history_; }
    // Bounds of the history (also: no history at all); the steps kept go.
    void set_history_limits(HistoryLimits limits);

    // Whether the entries' values and statuses are those of the last
    // write_settings, or of the last analysis (which brought the saved ones
    // back), also after steps undone back to that point. After
    // reset_settings: whether no entry holds a new value.
    bool values_kept() const { return history_.state() == kept_state_; }

    // ---- The one place of change ---------------------------------------

    // Runs `edit` over the lists; it changes the entries that `change`
    // names and no others (Fresh: any). Afterwards the listener hears of the
    // change, with indexes sorted, repeats and indexes outside the lists
    // dropped. `edit` returns false when it changed nothing: then nobody
    // hears of it. With a `step` name, the entries' state before and after
    // is kept as a step that undo() takes back (only those of the entries
    // that changed); without one, the history starts anew. When `edit` or
    // keeping the step throws, the entries named get their state from
    // before back (only with a step kept), and the exception goes on.
    bool change(EntryChange change, const std::function<bool(HullList&, ComponentList&)>& edit,
                std::string step = {});

private:
    // change(), and then, when `kept` is given, whether the values are now
    // those of the settings file (read after the edit), before the
    // listener hears of it.
    bool _change(EntryChange change, const std::function<bool(HullList&, ComponentList&)>& edit, std::string step,
                 const bool* kept);
    void _notify(EntryChange change);
    // Undo (true) or redo of the history's next step.
    std::optional<std::string> _travel(bool undo);

    std::string settings_file_;
    HullList hull_data_;
    ComponentList comp_data_;
    std::vector<std::string> unread_files_;
    Listener listener_;
    History history_;
    std::uint64_t kept_state_ = 0;
};

} // namespace tolvex
