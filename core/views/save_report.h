#pragma once
// The message box and status line texts that report a save run.

#include "core/data/file_writer.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolvex {

struct SaveReport {
    enum class Kind { Information, Warning, Error };
    Kind kind = Kind::Information;
    std::string title;                 // box title
    std::string text;                  // box text
    std::optional<std::string> status; // status line text (shown in ACCENT2) after the box; absent: status unchanged
};

// {folder} is the target folder text as passed to the save, and it and the
// file names in the failure lines are shown as text (shown_text).
//  - target folder not created: error box "Error", nothing written, no status;
//  - another save held the folder: error box "Error", nothing written, no status;
//  - memory ran out: error box "Error" with the reason, no status;
//  - failures: warning box "Error" with the saved count and one line per failure;
//  - otherwise: information box "Done".
SaveReport save_report(const SaveResult& result, std::string_view folder);

} // namespace tolvex
