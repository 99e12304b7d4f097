/*
 * Builds the dialog and status line that follow a save. A folder that could not be made gives an
 * error box with no status line; failures give a warning that lists each one below the saved
 * count; otherwise an information box names the folder.
 */
#include "core/save_report.h"

namespace tolvex {

SaveReport save_report(const SaveResult& result, std::string_view folder)
{
    SaveReport report;
    report.title = "Error";
    if (result.folder_failed) {
        // Nothing was written, so the status line keeps its text.
        report.kind = SaveReport::Kind::Error;
        report.text = "Could not create the target folder:\n";
        report.text += folder;
        report.text += '\n';
        report.text += result.folder_error;
        return report;
    }

    const std::string saved = std::to_string(result.saved);
    if (!result.failures.empty()) {
        report.kind = SaveReport::Kind::Warning;
        report.text = saved + " saved.\n";
        for (std::size_t i = 0; i < result.failures.size(); ++i) {
            if (i > 0)
                report.text += '\n';
            report.text += result.failures[i];
        }
    } else {
        report.kind = SaveReport::Kind::Information;
        report.title = "Done";
        report.text = saved + " file(s) saved to:\n";
        report.text += folder;
    }
    // Reached by both the warning and the information case: for example, 3 files saved to out
    // gives "3 file(s) → out".
    report.status = saved + " file(s) → ";
    *report.status += folder;
    return report;
}

} // namespace tolvex
