#include "core/batch_apply.h"

#include "core/numbers.h"
#include "core/overview_report.h"
#include "core/scaling.h"

#include <QFileInfo>
#include <QString>

#include <cmath>

namespace tolvex {

namespace {

constexpr const char* DEFAULT_FACTOR = "1/6";

// The factor of one option text, checked as the window checks a typed
// custom factor; the message names the factor as the window's does.
std::optional<double> read_factor(const std::string& frac, const std::string& custom, const char* label,
                                  std::string& error)
{
    const FactorResult checked = check_factor(frac, custom);
    if (!checked.factor)
        error = invalid_factor_message(label, checked.source_text);
    return checked.factor;
}

// A value counts as changed when its number text would differ: negative
// zero differs from zero.
bool differs(double written, double read)
{
    return written != read || std::signbit(written) != std::signbit(read);
}

// Files with entries (the files a save writes) and entries whose written
// value differs from the one read.
void count_changes(BatchResult& result, const HullList& hulls, const ComponentList& comps)
{
    const auto count_files = [&result](const auto& list) {
        const std::string* last = nullptr;
        for (const auto& e : list) {
            if (!last || *last != e.filepath)
                ++result.files_to_write;
            last = &e.filepath;
        }
    };
    count_files(hulls);
    count_files(comps);
    for (const HullEntry& e : hulls)
        if (e.new_value && e.elem && *e.new_value != e.original)
            ++result.hulls_changed;
    for (const ComponentEntry& e : comps) {
        const bool x = e.x_new && e.x_elem && e.x_orig && differs(*e.x_new, *e.x_orig);
        const bool y = e.y_new && e.y_elem && e.y_orig && differs(*e.y_new, *e.y_orig);
        if (x || y)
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
    if (!request.settings_path.empty() || !request.save_settings_path.empty())
        return bad_input(std::move(result), "Settings files are not supported by this build yet.");

    // Folders and factors: the options, else the defaults.
    result.src_path = std::string(trim(request.src_path));
    result.dst_path = std::string(trim(request.dst_path));
    if (result.src_path.empty())
        return bad_input(std::move(result), "No source folder given: use --src DIR.");
    if (!QFileInfo(QString::fromStdString(result.src_path)).isDir())
        return bad_input(std::move(result), "No such source folder: " + result.src_path);
    if (result.dst_path.empty() && !request.dry_run)
        return bad_input(std::move(result), "No target folder given: use --dst DIR.");

    std::string error;
    const std::optional<double> hull_factor =
        read_factor("", request.hull_factor.value_or(DEFAULT_FACTOR), HULL_FACTOR_LABEL, error);
    if (!hull_factor)
        return bad_input(std::move(result), error);
    const std::optional<double> comp_factor =
        read_factor("", request.comp_factor.value_or(DEFAULT_FACTOR), COMP_FACTOR_LABEL, error);
    if (!comp_factor)
        return bad_input(std::move(result), error);
    result.hull_factor = *hull_factor;
    result.comp_factor = *comp_factor;

    // Analysis.
    const std::optional<DataFiles> files = find_data_files(result.src_path);
    if (!files)
        return bad_input(std::move(result), "No such source folder: " + result.src_path);
    if (files->hull_files.empty() && files->comp_files.empty())
        return bad_input(std::move(result), "No ShipHulls*.xml or ComponentDefinitions*.xml files in "
                                                + result.src_path);
    AnalysisResult analysis = read_data_files(*files, request.progress);
    result.hull_files = analysis.hull_file_count;
    result.comp_files = analysis.comp_file_count;
    result.hull_entries = analysis.hulls.size();
    result.comp_entries = analysis.comps.size();
    result.file_problems = std::move(analysis.problems);
    HullList& hulls = analysis.hulls;
    ComponentList& comps = analysis.comps;
    if (hulls.empty() && comps.empty())
        return bad_input(std::move(result), "No ship hull or component entries in the data files of "
                                                + result.src_path);

    // Preview: every absent new value is filled; the others stay.
    preview_entries(hulls, comps, result.hull_factor, result.comp_factor);
    count_changes(result, hulls, comps);
    result.hull_report = fmt_hulls(hulls);
    result.comp_report = fmt_comps(comps);
    if (request.dry_run)
        return result;

    result.save = save_files(hulls, comps, result.dst_path);
    if (result.save.folder_failed)
        return bad_input(std::move(result), result.save.folder_error);
    if (!result.save.failures.empty())
        result.outcome = BatchResult::Outcome::WriteFailures;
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
