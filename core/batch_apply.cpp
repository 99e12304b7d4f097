#include "core/batch_apply.h"

#include "core/model/numbers.h"
#include "core/views/overview_report.h"
#include "core/session.h"
#include "core/sys/source_file.h"

#include <cmath>
#include <new>
#include <unordered_set>

namespace tolvex {

namespace {

constexpr const char* CUSTOM_CHOICE = "Custom value";

// A factor given as an option takes the place of the settings' drop-down
// choice and custom text, as the window would show it: one of the
// drop-down's fractions as the choice, anything else as a custom factor.
void set_factor(std::string& frac, std::string& custom, const std::optional<std::string>& option)
{
    if (!option)
        return;
    for (const char* choice : FRACTION_OPTIONS) {
        if (*option == choice && *option != CUSTOM_CHOICE) {
            frac = *option;
            custom.clear();
            return;
        }
    }
    frac = CUSTOM_CHOICE;
    custom = *option;
}

// The factor of a choice and custom text, checked as the window checks it;
// the message names the factor as the window's does.
std::optional<double> read_factor(const std::string& frac, const std::string& custom, const char* label,
                                  std::string& error)
{
    const FactorResult checked = check_factor(frac, custom);
    if (!checked.factor)
        error = invalid_factor_message(label, checked.source_text);
    return checked.factor;
}

// The six settings of the session's settings file into `settings`; its
// saved values come back with the analysis. The whole file is read, so that
// a file that cannot be used stops the run before the analysis. Gives why it
// cannot be used.
std::optional<std::string> load_settings(const Session& session, Settings& settings)
{
    const std::string& path = session.settings_file();
    const ParseResult parsed = session.read_settings();
    if (!parsed.doc)
        return "Settings file " + path + ": " + parsed.error;
    const std::optional<std::string> error = take_settings(
        *parsed.doc, [&settings](SettingField field, const std::string& value) {
            setting_value(settings, field) = value;
        });
    if (error)
        return "Settings file " + path + ": " + *error;
    return std::nullopt;
}

// "{label}: " and the conflict dialog's info line.
std::string conflict_line(const ConflictRecord& record)
{
    return record.label + ": " + conflict_info_line(record);
}

// A value counts as changed when its number text would differ: negative
// zero differs from zero.
bool differs(double written, double read)
{
    return written != read || std::signbit(written) != std::signbit(read);
}

// Files with entries: the files a save writes.
void count_files(BatchResult& result, const HullList& hulls, const ComponentList& comps)
{
    const auto count = [&result](const auto& list) {
        const std::string* last = nullptr;
        for (const auto& e : list) {
            if (!last || *last != e.filepath())
                ++result.files_to_write;
            last = &e.filepath();
        }
    };
    count(hulls);
    count(comps);
}

// Entries whose written value differs from the one read, of the files in
// `written` (source file paths), or of every file when it is absent.
void count_changes(BatchResult& result, const HullList& hulls, const ComponentList& comps,
                   const std::optional<std::unordered_set<std::string>>& written)
{
    const auto counted = [&written](const std::string& filepath) { return !written || written->contains(filepath); };
    for (const HullEntry& e : hulls)
        if (e.new_value && e.elem && *e.new_value != e.original && counted(e.filepath()))
            ++result.hulls_changed;
    for (const ComponentEntry& e : comps) {
        const bool x = e.x_new && e.x_elem && e.x_orig && differs(*e.x_new, *e.x_orig);
        const bool y = e.y_new && e.y_elem && e.y_orig && differs(*e.y_new, *e.y_orig);
        if ((x || y) && counted(e.filepath()))
            ++result.comps_changed;
    }
}

BatchResult bad_input(BatchResult result, std::string error)
{
    result.outcome = BatchResult::Outcome::BadInput;
    result.error = std::move(error);
    return result;
}

} // namespace

BatchResult batch_apply(const BatchRequest& request)
{
    BatchResult result;
    // The window's sequence: the settings file's folders and factors first,
    // its saved values after the analysis, which brings them back.
    Session session(request.settings_path);
    // Nothing is undone here: no step is kept.
    session.set_history_limits({0, 0});

    // Folders and factors: the options, else the settings file's, else the
    // window's defaults.
    Settings settings;
    if (!request.settings_path.empty()) {
        if (std::optional<std::string> error = load_settings(session, settings))
            return bad_input(std::move(result), *error);
    }
    if (!request.src_path.empty())
        settings.src_path = request.src_path;
    if (!request.dst_path.empty())
        settings.dst_path = request.dst_path;
    set_factor(settings.hull_frac, settings.hull_custom, request.hull_factor);
    set_factor(settings.comp_frac, settings.comp_custom, request.comp_factor);

    result.src_path = std::string(trim(settings.src_path));
    result.dst_path = std::string(trim(settings.dst_path));
    if (result.src_path.empty())
        return bad_input(std::move(result), "No source folder given: use --src DIR.");
    if (!is_folder(result.src_path))
        return bad_input(std::move(result), "No such source folder: " + result.src_path);
    if (result.dst_path.empty() && !request.dry_run)
        return bad_input(std::move(result), "No target folder given: use --dst DIR.");

    std::string error;
    const std::optional<double> hull_factor =
        read_factor(settings.hull_frac, settings.hull_custom, HULL_FACTOR_LABEL, error);
    if (!hull_factor)
        return bad_input(std::move(result), error);
    const std::optional<double> comp_factor =
        read_factor(settings.comp_frac, settings.comp_custom, COMP_FACTOR_LABEL, error);
    if (!comp_factor)
        return bad_input(std::move(result), error);
    result.hull_factor = *hull_factor;
    result.comp_factor = *comp_factor;

    // Analysis.
    // A folder that exists but cannot be listed gives the system's reason.
    std::string unlisted;
    const std::optional<DataFiles> files = find_data_files(result.src_path, &unlisted);
    if (!files)
        return bad_input(std::move(result),
                         unlisted.empty() ? "No such source folder: " + result.src_path : unlisted);
    if (files->hull_files.empty() && files->comp_files.empty())
        return bad_input(std::move(result), "No ShipHulls*.xml or ComponentDefinitions*.xml files in "
                                                + result.src_path);
    AnalyseOutcome analysis = session.analyse(*files, request.progress);
    const HullList& hulls = session.hull_data();
    const ComponentList& comps = session.comp_data();
    result.hull_files = analysis.hull_files;
    result.comp_files = analysis.comp_files;
    result.hull_entries = hulls.size();
    result.comp_entries = comps.size();
    result.file_problems = session.unread_files();
    if (session.empty())
        return bad_input(std::move(result), "No ship hull or component entries in the data files of "
                                                + result.src_path);
    // The copies would take the place of the originals, and lose their
    // comments: only when asked for.
    if (!request.in_place && session.target_is_source(result.src_path, result.dst_path))
        return bad_input(std::move(result), "The target folder is the source folder: its files would be replaced "
                                            "by the copies. Use --in-place to replace them.");

    // Saved values, matched as after the window's analysis; conflicts as asked.
    if (analysis.saved_error)
        return bad_input(std::move(result), "Settings file " + request.settings_path + ": " + *analysis.saved_error);
    for (const ConflictRecord& record : analysis.conflicts)
        result.conflicts.push_back(conflict_line(record));
    if (!analysis.conflicts.empty()) {
        if (request.conflicts == ConflictPolicy::Stop) {
            result.outcome = BatchResult::Outcome::Conflicts;
            return result;
        }
        const ConflictChoice choice =
            request.conflicts == ConflictPolicy::Keep ? ConflictChoice::Keep : ConflictChoice::Recalculate;
        session.resolve_conflicts(analysis.conflicts, std::vector<ConflictChoice>(analysis.conflicts.size(), choice));
    }

    // Preview: every absent new value is filled; the others stay.
    session.preview(result.hull_factor, result.comp_factor);
    count_files(result, hulls, comps);
    OverviewTexts reports = overview_texts(hulls, comps);
    result.hull_report = std::move(reports.hulls);
    result.comp_report = std::move(reports.comps);
    if (request.dry_run) {
        count_changes(result, hulls, comps, std::nullopt);
        return result;
    }

    result.save = session.save_files(result.dst_path);
    count_changes(result, hulls, comps,
                  std::unordered_set<std::string>(result.save.written.begin(), result.save.written.end()));
    if (result.save.folder_failed)
        return bad_input(std::move(result), result.save.folder_error);
    // Another save holds the target folder, or memory ran out: not even the
    // settings are written.
    if (!result.save.busy.empty() || !result.save.stopped.empty()) {
        result.outcome = BatchResult::Outcome::WriteFailures;
        return result;
    }
    if (!result.save.failures.empty())
        result.outcome = BatchResult::Outcome::WriteFailures;

    // The resulting settings: the folders and factors used, every new value.
    if (!request.save_settings_path.empty()) {
        settings.src_path = result.src_path;
        settings.dst_path = result.dst_path;
        // The data files are written by now: memory that runs out for the
        // settings is that file's failure, not the run's.
        std::optional<std::string> failure;
        try {
            failure = write_settings_file(request.save_settings_path, settings_json(session.config_data(settings)));
        } catch (const std::bad_alloc&) {
            failure = SETTINGS_OUT_OF_MEMORY;
        }
        if (failure) {
            result.settings_failure = "Settings file " + request.save_settings_path + ": " + *failure;
            result.outcome = BatchResult::Outcome::WriteFailures;
        }
    }
    return result;
}

int exit_status(const BatchResult& result)
{
    switch (result.outcome) {
    case BatchResult::Outcome::Written:
        return 0;
    case BatchResult::Outcome::WriteFailures:
        return 1;
    case BatchResult::Outcome::BadInput:
        return 2;
    case BatchResult::Outcome::Conflicts:
        return 3;
    }
    return 2;
}

std::string batch_summary(const BatchResult& result, const BatchRequest& request)
{
    std::string line;
    if (request.dry_run) {
        line = "Dry run: " + std::to_string(result.files_to_write) + " file(s) would be written";
    } else {
        line = std::to_string(result.save.saved) + " file(s) written";
        if (!result.save.failures.empty())
            line += ", " + std::to_string(result.save.failures.size()) + " failed";
    }
    line += ", " + std::to_string(result.hulls_changed) + " hulls and " + std::to_string(result.comps_changed)
        + " components changed, ";
    const std::size_t n = result.conflicts.size();
    if (n == 0)
        line += "no conflicts";
    else
        line += std::to_string(n) + " conflict(s) "
            + (request.conflicts == ConflictPolicy::Keep ? "kept" : "recalculated");
    if (!result.dst_path.empty())
        line += " \u2192 " + result.dst_path;
    return line;
}

} // namespace tolvex
