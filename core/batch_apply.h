#pragma once
// Applying a mod to a source folder without the window, in one run: the
// analysis, the saved overrides of a settings file, the conflicts they meet,
// Preview with the two factors and the save into the target folder. The same
// core operations as the window's commands, so the same files come out.

#include "core/data/analysis.h"
#include "core/data/file_writer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tolvex {

// What to do with saved overrides whose original no longer equals the file.
enum class ConflictPolicy {
    Stop,         // list them and write nothing
    Keep,         // the saved new values stay, as the conflict dialog's "Keep"
    Recalculate,  // the saved new values are dropped and computed anew, as "Recalculate"
};

struct BatchRequest {
    std::string src_path;  // empty: the settings file's source folder
    std::string dst_path;  // empty: the settings file's target folder
    std::optional<std::string> hull_factor;  // factor text; absent: the settings file's, else "1/6"
    std::optional<std::string> comp_factor;
    std::string settings_path;       // settings file to start from; empty: none
    std::string save_settings_path;  // where to write the resulting settings; empty: nowhere
    ConflictPolicy conflicts = ConflictPolicy::Stop;
    bool in_place = false;           // the target may be the source folder: its files are replaced
    bool dry_run = false;            // everything but writing
    ReadProgress progress;           // told before each data file is read
};

struct BatchResult {
    enum class Outcome {
        Written,        // every file written (or, on a dry run, every step done)
        WriteFailures,  // some files could not be written; the others were (none when
                        // another save held the target folder: `save.busy` says so)
        BadInput,       // nothing written; `error` says why (also: the target is the
                        // source folder without `in_place`)
        Conflicts,      // conflicts under ConflictPolicy::Stop; nothing written
    };
    Outcome outcome = Outcome::Written;
    std::string error;  // BadInput: one line that says what is wrong

    std::string src_path;  // the folders used, trimmed
    std::string dst_path;
    double hull_factor = 0;
    double comp_factor = 0;
    std::size_t hull_files = 0;
    std::size_t comp_files = 0;
    std::size_t hull_entries = 0;
    std::size_t comp_entries = 0;

    // "{file name}: {reason}" for every data file that could not be read or
    // is not well-formed (and so gave no entries).
    std::vector<std::string> file_problems;
    // One line per conflict of the saved overrides, hull conflicts first:
    // label, saved and current original.
    std::vector<std::string> conflicts;

    std::size_t files_to_write = 0;  // data files that gave entries
    // Entries written with a value other than the one read: only those of
    // the files that were written (on a dry run, of every file).
    std::size_t hulls_changed = 0;
    std::size_t comps_changed = 0;

    SaveResult save;               // the save of the data files (not run on a dry run)
    std::string settings_failure;  // the resulting settings file could not be written: why
    std::string hull_report;       // the overview reports after Preview
    std::string comp_report;
};

// Runs every step; never throws for bad input, which comes back as BadInput.
BatchResult batch_apply(const BatchRequest& request);

// 0 all written; 1 some files (or the settings file) not written; 2 bad
// use or bad input; 3 conflicts left to decide.
int exit_status(const BatchResult& result);

// The summary line of a run that got past the bad-input checks:
// "{n} file(s) written, {h} hulls and {c} components changed, {conflicts} → {folder}".
std::string batch_summary(const BatchResult& result, const BatchRequest& request);

} // namespace tolvex
