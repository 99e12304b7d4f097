/*
 * Turns a save's result into a message box text and, once files were written, a status line. The
 * three whole-save failures are checked in a fixed order: folder creation, then a busy folder,
 * then a stop. Each gives an error that leaves the status line alone. Otherwise the failures list
 * decides between a warning that names each failure and a plain report of the folder.
 */
#include "core/views/save_report.h"

#include "core/sys/shown_text.h"

namespace tolvex {

namespace {

// Nothing was written, so the status line keeps its text.
SaveReport nothing_written(std::string_view lead, std::string_view folder, std::string_view reason)
{
    SaveReport report;
    report.kind = SaveReport::Kind::Error;
    report.title = "Error";
    report.text = std::string(lead) + ":\n";
    report.text += shown_text(folder);
    report.text += '\n';
    report.text += reason;
    return report;
}

} // namespace

SaveReport save_report(const SaveResult& result, std::string_view folder)
{
    if (result.folder_failed)
        return nothing_written("Could not create the target folder", folder, result.folder_error);
    if (!result.busy.empty())
        return nothing_written("Nothing saved to", folder, result.busy);
    if (!result.stopped.empty())
        return nothing_written("The save into this folder stopped", folder, result.stopped);

    SaveReport report;
    // A save with failures keeps this title under its warning kind; only a save without failures
    // gets Done.
    report.title = "Error";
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
        report.text += shown_text(folder);
    }
    report.status = saved + " file(s) → ";
    *report.status += shown_text(folder);
    return report;
}

} // namespace tolvex
