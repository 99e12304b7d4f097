#pragma once
// Writing the modified data files: one file per group of entries that share a
// source file, ship hull files first, each replaced atomically, all of them
// made durable together.

#include "core/sys/folder_writer.h"
#include "core/model/entries.h"
#include "core/data/file_progress.h"
#include "core/xml/xml_writer.h"

#include <chrono>
#include <string>
#include <vector>

namespace tolvex {

struct SaveOptions {
    std::string_view line_end = PLATFORM_LINE_END;
    // Told before each file is written: its number counted from 1 over ship
    // hull and component files, the number of files to write, and the path
    // of the source file whose name it takes.
    FileProgress progress;
    // How long a save waits for another save into the same folder to end.
    std::chrono::milliseconds lock_wait{3000};
};

struct SaveResult {
    int saved = 0;                       // files written
    // "{file name}: {error text}", with the system's description of the
    // failure; also "{file name}: another source file has the same name" for
    // a second group that would write the same target file, and
    // "{file name}: changed on disk since the analysis; not replaced" for a
    // source file that changed since it was read (looked at again just
    // before its copy takes its place). File names as shown (shown_text).
    std::vector<std::string> failures;
    // The source files (`filepath`) whose copies were written, in order.
    std::vector<std::string> written;
    bool folder_failed = false;          // the target folder could not be created; nothing written
    std::string folder_error;            // description of that failure
    // Why nothing was written when the save could not hold the target
    // folder: another save held it for longer than the wait, or it cannot
    // be locked. Empty otherwise.
    std::string busy;
    // Why the save stopped before its end: memory ran out (SAVE_STOPPED, or
    // SAVE_STOPPED_WHILE_COMMITTING once files were being put in place; the
    // other fields are then empty). Every file holds either its old or its
    // new content, no temporary file is left and the lock is released.
    std::string stopped;
};

inline constexpr const char* SAVE_STOPPED = "Not enough memory to write the files; nothing was written.";
inline constexpr const char* SAVE_STOPPED_WHILE_COMMITTING =
    "Not enough memory to finish the save; each file holds either its old or its new content.";

// Writes every file into `dst` (the bytes of its path). Each file replaces
// its old copy atomically: a file that fails keeps its old content, the
// others are written. While writing, the save holds the folder's save lock
// (see FolderWriter); nothing is written without it.
SaveResult save_files(const HullList& hulls, const ComponentList& comps, const std::string& dst,
                      const SaveOptions& options);
SaveResult save_files(const HullList& hulls, const ComponentList& comps, const std::string& dst,
                      std::string_view line_end = PLATFORM_LINE_END, const FileProgress& progress = {});

// True when `dst` names an existing folder that is, once links are resolved,
// the source folder `src` or the folder the entries' files were read from:
// saving there replaces the original files.
bool target_is_source_folder(const HullList& hulls, const ComponentList& comps, std::string_view src,
                             std::string_view dst);

} // namespace tolvex
