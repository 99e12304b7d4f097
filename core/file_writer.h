#pragma once
// Writing the modified data files: one file per group of entries that share a
// source file, ship hull files first, each written atomically.

#include "core/entries.h"
#include "core/file_progress.h"
#include "core/xml/xml_writer.h"

#include <string>
#include <vector>

namespace tolvex {

struct SaveResult {
    int saved = 0;                       // files written
    // "{file name}: {error text}", with the system's description of the
    // failure; also "{file name}: another source file has the same name" for
    // a second group that would write the same target file, and
    // "{file name}: changed on disk since the analysis; not replaced" for a
    // source file that changed since it was read.
    std::vector<std::string> failures;
    bool folder_failed = false;          // the target folder could not be created; nothing written
    std::string folder_error;            // description of that failure
};

// `progress` is told before each file is written: its number counted from 1
// over ship hull and component files, the number of files to write, and the
// path of the source file whose name it takes.
SaveResult save_files(const HullList& hulls, const ComponentList& comps, const std::string& dst,
                      std::string_view line_end = PLATFORM_LINE_END, const FileProgress& progress = {});

// True when `dst` names an existing folder that is, once links are resolved,
// the source folder `src` or the folder the entries' files were read from:
// saving there replaces the original files.
bool target_is_source_folder(const HullList& hulls, const ComponentList& comps, std::string_view src,
                             std::string_view dst);

} // namespace tolvex
