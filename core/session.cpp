#include "core/session.h"

#include "core/settings_location.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>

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

bool Session::change(EntryChange change, const std::function<bool(HullList&, ComponentList&)>& edit)
{
    if (!edit(hull_data_, comp_data_))
        return false;
    _notify(std::move(change));
    return true;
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
    change(EntryChange::fresh(), [&](HullList& hulls, ComponentList& comps) {
        hulls = std::move(result.hulls);
        comps = std::move(result.comps);
        // The problems of the previous analysis go; these name their own files.
        unread_files_ = std::move(result.problems);
        return true;
    });
    return outcome;
}

MatchResult Session::restore_saved(const ParsedSettings& doc)
{
    MatchResult result;
    change(EntryChange::fresh(), [&](HullList& hulls, ComponentList& comps) {
        result = match_overrides(hulls, comps, doc);
        return true;
    });
    return result;
}

void Session::preview(double hull_factor, double comp_factor)
{
    change(EntryChange::every_entry(), [&](HullList& hulls, ComponentList& comps) {
        preview_entries(hulls, comps, hull_factor, comp_factor);
        return true;
    });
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
    });
    return counts;
}

void Session::reset_values()
{
    change(EntryChange::fresh(), [](HullList& hulls, ComponentList& comps) {
        reset_entries(hulls, comps);
        return true;
    });
}

EditResult Session::apply_edit(EntryKind kind, std::size_t idx, std::span<const std::string> texts)
{
    EditResult result;
    if (idx >= size(kind))
        return result;
    const auto text = [&texts](std::size_t i) {
        return i < texts.size() ? std::string_view(texts[i]) : std::string_view();
    };
    change(EntryChange::entries(kind, {idx}), [&](HullList& hulls, ComponentList& comps) {
        result = kind == EntryKind::Hull ? apply_hull_text(hulls[idx], text(0))
                                         : apply_comp_texts(comps[idx], text(0), text(1));
        return result.applied;
    });
    return result;
}

std::size_t Session::apply_to_matches(EntryKind kind, std::span<const int> rows, const BulkInput& values)
{
    std::size_t count = 0;
    if (kind == EntryKind::Hull && !values.hull)
        return count;
    change(EntryChange::entries(kind, indexes_of(rows, size(kind))), [&](HullList& hulls, ComponentList& comps) {
        count = kind == EntryKind::Hull ? bulk_apply_hulls(hulls, rows, *values.hull)
                                        : bulk_apply_comps(comps, rows, values.x, values.y);
        return true;
    });
    return count;
}

void Session::resolve_conflicts(const std::vector<ConflictRecord>& records,
                                const std::vector<ConflictChoice>& choices)
{
    change(EntryChange::fresh(), [&](HullList& hulls, ComponentList& comps) {
        apply_conflict_choices(hulls, comps, records, choices);
        return true;
    });
}

std::optional<std::string> Session::reset_settings()
{
    // A file that cannot be deleted would bring its values back at the next
    // analysis: the entries stay as they are.
    const QString path = QString::fromStdString(settings_file_);
    QFile file(path);
    if ((QFileInfo::exists(path) || QFileInfo(path).isSymLink()) && !file.remove())
        return file.errorString().toStdString();
    // New values and `manual` flags stay.
    change(EntryChange::fresh(), [](HullList& hulls, ComponentList& comps) {
        for (HullEntry& e : hulls)
            e.status = EntryStatus::New;
        for (ComponentEntry& e : comps)
            e.status = EntryStatus::New;
        return true;
    });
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

std::optional<std::string> Session::write_settings(const Settings& settings) const
{
    return save_settings_file(QString::fromStdString(settings_file_), settings_json(config_data(settings)));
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
