#include "core/session.h"

#include "core/settings/settings_location.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <limits>
#include <new>

namespace tolvex {

namespace {

// Sorted, each once, only indexes below `size`; every index when `all`.
void tidy(ChangedEntries& entries, std::size_t size)
{
    if (entries.all) {
        entries.indexes.clear();
        return;
    }
    std::vector<std::size_t>& v = entries.indexes;
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    v.erase(std::lower_bound(v.begin(), v.end(), size), v.end());
}

// The rows that name an entry of a list of `size`, as indexes.
std::vector<std::size_t> indexes_of(std::span<const int> rows, std::size_t size)
{
    std::vector<std::size_t> out;
    out.reserve(rows.size());
    for (int row : rows) {
        if (row >= 0 && static_cast<std::size_t>(row) < size)
            out.push_back(static_cast<std::size_t>(row));
    }
    return out;
}

// The state number that no state of the history has: the values are not
// kept anywhere.
constexpr std::uint64_t NOT_KEPT = std::numeric_limits<std::uint64_t>::max();

// What an edit of one entry is called in the Edit menu: the entry's name.
std::string edit_step_name(const HullEntry& e)
{
    return "edit of " + (e.label_extra.empty() ? e.label() : e.label_extra);
}

std::string edit_step_name(const ComponentEntry& e)
{
    return "edit of " + (e.component_name.empty() ? e.label() : e.component_name);
}

std::string matches_step_name(std::size_t count)
{
    return "apply to " + std::to_string(count) + (count == 1 ? " match" : " matches");
}

// The state of the entries a change may touch, taken before it.
struct Snapshots {
    ListSnapshot<HullEntry> hulls;
    ListSnapshot<ComponentEntry> comps;
};

// The entries of a list that a step changed, as a change names them.
ChangedEntries changed_by(const std::vector<std::uint32_t>& indexes, std::size_t list_size)
{
    ChangedEntries c;
    if (indexes.size() == list_size && list_size > 0)
        c.all = true;
    else
        c.indexes.assign(indexes.begin(), indexes.end());
    return c;
}

} // namespace

EntryChange EntryChange::fresh()
{
    EntryChange c;
    c.kind = Kind::Fresh;
    c.hulls.all = true;
    c.comps.all = true;
    return c;
}

EntryChange EntryChange::every_entry()
{
    EntryChange c;
    c.hulls.all = true;
    c.comps.all = true;
    return c;
}

EntryChange EntryChange::entries(EntryKind kind, std::vector<std::size_t> indexes)
{
    EntryChange c;
    (kind == EntryKind::Hull ? c.hulls : c.comps).indexes = std::move(indexes);
    return c;
}

Session::Session(std::string settings_file) : settings_file_(std::move(settings_file)) {}

std::size_t Session::size(EntryKind kind) const
{
    return kind == EntryKind::Hull ? hull_data_.size() : comp_data_.size();
}

bool Session::change(EntryChange change, const std::function<bool(HullList&, ComponentList&)>& edit,
                     std::string step)
{
    return _change(std::move(change), edit, std::move(step), nullptr);
}

bool Session::_change(EntryChange change, const std::function<bool(HullList&, ComponentList&)>& edit,
                      std::string step, const bool* kept)
{
    // A step names its entries by 32-bit indexes: larger lists keep no steps.
    constexpr std::size_t MAX_STEP_LIST = std::numeric_limits<std::uint32_t>::max();
    tidy(change.hulls, hull_data_.size());
    tidy(change.comps, comp_data_.size());
    // The entries' state before the change: the step is made from it, and
    // a change that runs out of memory half way is taken back with it. When
    // there is no room for it, nothing has changed yet.
    std::optional<Snapshots> before;
    if (!step.empty() && history_.recording() && hull_data_.size() <= MAX_STEP_LIST &&
        comp_data_.size() <= MAX_STEP_LIST)
        before.emplace(Snapshots{{hull_data_, change.hulls.all, change.hulls.indexes},
                                 {comp_data_, change.comps.all, change.comps.indexes}});
    const auto take_back = [&] {
        if (before) {
            before->hulls.restore(hull_data_);
            before->comps.restore(comp_data_);
        }
    };
    try {
        if (!edit(hull_data_, comp_data_))
            return false;
        if (before)
            history_.record({std::move(step), before->hulls.changes(hull_data_), before->comps.changes(comp_data_)});
    } catch (...) {
        take_back();
        throw;
    }
    // Steps before a change that no step records would undo it only in part.
    if (!before)
        history_.clear();
    if (kept)
        kept_state_ = *kept ? history_.state() : NOT_KEPT;
    _notify(std::move(change));
    return true;
}

void Session::set_history_limits(HistoryLimits limits)
{
    const bool kept = values_kept();
    history_ = History(limits);
    history_.clear();
    kept_state_ = kept ? history_.state() : NOT_KEPT;
}

std::optional<std::string> Session::undo() { return _travel(true); }
std::optional<std::string> Session::redo() { return _travel(false); }

std::optional<std::string> Session::_travel(bool undo)
{
    // Both may run out of memory before anything changed; after them nothing allocates
    // but the change told to the listener, which falls back to every entry.
    std::string name = undo ? history_.undo_name() : history_.redo_name();
    const HistoryStep* step = undo ? history_.undo() : history_.redo();
    if (!step)
        return std::nullopt;
    step->hulls.restore(hull_data_, undo);
    step->comps.restore(comp_data_, undo);
    EntryChange change;
    try {
        change.hulls = changed_by(step->hulls.indexes(), hull_data_.size());
        change.comps = changed_by(step->comps.indexes(), comp_data_.size());
    } catch (const std::bad_alloc&) {
        change = EntryChange::every_entry();
    }
    _notify(std::move(change));
    return name;
}

void Session::_notify(EntryChange change)
{
    tidy(change.hulls, hull_data_.size());
    tidy(change.comps, comp_data_.size());
    if (listener_)
        listener_(change);
}

AnalyseOutcome Session::analyse(const DataFiles& files, const ReadProgress& progress)
{
    AnalysisResult result = read_data_files(files, progress);
    AnalyseOutcome outcome;
    outcome.status = analysis_status(result);  // counts before the lists move out
    outcome.hull_files = result.hull_file_count;
    outcome.comp_files = result.comp_file_count;
    // The saved values are matched on the new lists before these replace
    // the session's: memory that runs out on the way leaves the last
    // analysis whole, as the window tells the user.
    if (!settings_file_.empty()) {
        // The settings file is read anew each time: it may have been saved since.
        const ParseResult read = read_settings();
        if (!read.doc) {
            outcome.saved_error = read.error;
        } else {
            MatchResult match = match_overrides(result.hulls, result.comps, *read.doc);
            outcome.saved_error = std::move(match.error);
            if (!outcome.saved_error)
                outcome.conflicts = std::move(match.conflicts);
        }
    }
    // The values are the saved ones, or none.
    const bool kept = true;
    _change(EntryChange::fresh(), [&](HullList& hulls, ComponentList& comps) {
        hulls = std::move(result.hulls);
        comps = std::move(result.comps);
        // The problems of the previous analysis go; these name their own files.
        unread_files_ = std::move(result.problems);
        return true;
    }, {}, &kept);
    return outcome;
}

MatchResult Session::restore_saved(const ParsedSettings& doc)
{
    MatchResult result;
    change(EntryChange::fresh(), [&](HullList& hulls, ComponentList& comps) {
        result = match_overrides(hulls, comps, doc);
        return true;
    }, "Load config");
    return result;
}

void Session::preview(double hull_factor, double comp_factor)
{
    change(EntryChange::every_entry(), [&](HullList& hulls, ComponentList& comps) {
        preview_entries(hulls, comps, hull_factor, comp_factor);
        return true;
    }, "Preview");
}

RecalcCounts Session::recalculate(double hull_factor, double comp_factor)
{
    // Entries set by hand stay as they are.
    EntryChange scope;
    for (std::size_t i = 0; i < hull_data_.size(); ++i)
        if (!hull_data_[i].manual)
            scope.hulls.indexes.push_back(i);
    for (std::size_t i = 0; i < comp_data_.size(); ++i)
        if (!comp_data_[i].manual)
            scope.comps.indexes.push_back(i);
    RecalcCounts counts;
    change(std::move(scope), [&](HullList& hulls, ComponentList& comps) {
        counts = recalc_entries(hulls, comps, hull_factor, comp_factor);
        return true;
    }, "Recalculate");
    return counts;
}

void Session::reset_values()
{
    change(EntryChange::fresh(), [](HullList& hulls, ComponentList& comps) {
        reset_entries(hulls, comps);
        return true;
    }, "Reset values");
}

EditResult Session::apply_edit(EntryKind kind, std::size_t idx, std::span<const std::string> texts)
{
    EditResult result;
    if (idx >= size(kind))
        return result;
    const auto text = [&texts](std::size_t i) {
        return i < texts.size() ? std::string_view(texts[i]) : std::string_view();
    };
    std::string step = kind == EntryKind::Hull ? edit_step_name(hull_data_[idx]) : edit_step_name(comp_data_[idx]);
    change(EntryChange::entries(kind, {idx}), [&](HullList& hulls, ComponentList& comps) {
        result = kind == EntryKind::Hull ? apply_hull_text(hulls[idx], text(0))
                                         : apply_comp_texts(comps[idx], text(0), text(1));
        return result.applied;
    }, std::move(step));
    return result;
}

std::size_t Session::apply_to_matches(EntryKind kind, std::span<const int> rows, const BulkInput& values)
{
    std::size_t count = 0;
    if (kind == EntryKind::Hull && !values.hull)
        return count;
    std::vector<std::size_t> indexes = indexes_of(rows, size(kind));
    // Every row inside the list counts, as the bulk apply counts them.
    std::string step = matches_step_name(indexes.size());
    change(EntryChange::entries(kind, std::move(indexes)), [&](HullList& hulls, ComponentList& comps) {
        count = kind == EntryKind::Hull ? bulk_apply_hulls(hulls, rows, *values.hull)
                                        : bulk_apply_comps(comps, rows, values.x, values.y);
        return true;
    }, std::move(step));
    return count;
}

void Session::resolve_conflicts(const std::vector<ConflictRecord>& records,
                                const std::vector<ConflictChoice>& choices)
{
    change(EntryChange::fresh(), [&](HullList& hulls, ComponentList& comps) {
        apply_conflict_choices(hulls, comps, records, choices);
        return true;
    }, "conflict choices");
}

std::optional<std::string> Session::reset_settings()
{
    // A file that cannot be deleted would bring its values back at the next
    // analysis: the entries stay as they are.
    const QString path = QString::fromStdString(settings_file_);
    QFile file(path);
    if ((QFileInfo::exists(path) || QFileInfo(path).isSymLink()) && !file.remove())
        return file.errorString().toStdString();
    // New values and `manual` flags stay; the history ends with the file.
    // With the file gone, only entries without values lose nothing.
    bool kept = true;
    _change(EntryChange::fresh(), [&kept](HullList& hulls, ComponentList& comps) {
        for (HullEntry& e : hulls) {
            e.status = EntryStatus::New;
            kept = kept && !e.new_value;
        }
        for (ComponentEntry& e : comps) {
            e.status = EntryStatus::New;
            kept = kept && !e.x_new && !e.y_new;
        }
        return true;
    }, {}, &kept);
    return std::nullopt;
}

ParseResult Session::read_settings(SettingsPart part) const
{
    return read_settings_file(settings_file_, part);
}

ConfigData Session::config_data(const Settings& settings) const
{
    return tolvex::config_data(settings, hull_data_, comp_data_);
}

std::optional<std::string> Session::write_settings(const Settings& settings)
{
    std::optional<std::string> error;
    try {
        error = save_settings_file(QString::fromStdString(settings_file_), settings_json(config_data(settings)));
    } catch (const std::bad_alloc&) {
        error = SETTINGS_OUT_OF_MEMORY;
    }
    if (!error)
        kept_state_ = history_.state();
    return error;
}

bool Session::target_is_source(std::string_view src, std::string_view dst) const
{
    return target_is_source_folder(hull_data_, comp_data_, src, dst);
}

SaveResult Session::save_files(const std::string& dst, std::string_view line_end, const FileProgress& progress) const
{
    return tolvex::save_files(hull_data_, comp_data_, dst, line_end, progress);
}

std::optional<EntryDetail> Session::detail(EntryKind kind, std::size_t idx) const
{
    if (idx >= size(kind))
        return std::nullopt;
    return kind == EntryKind::Hull ? entry_detail(hull_data_[idx]) : entry_detail(comp_data_[idx]);
}

std::optional<PreviewDrawing> Session::typed_drawing(EntryKind kind, std::size_t idx,
                                                     std::span<const std::string> texts) const
{
    if (idx >= size(kind))
        return std::nullopt;
    return kind == EntryKind::Hull ? tolvex::typed_drawing(hull_data_[idx], texts)
                                   : tolvex::typed_drawing(comp_data_[idx], texts);
}

} // namespace tolvex
