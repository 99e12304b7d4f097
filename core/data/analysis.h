#pragma once
// Listing and reading the data files of a source folder.

#include "core/model/entries.h"
#include "core/data/file_progress.h"
#include "core/data/path_list.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

struct DataFiles {
    PathList hull_files;  // sorted by code point
    PathList comp_files;
};

// Nothing when the trimmed path is empty, names no existing folder, or names
// a folder that cannot be listed; in that last case `reason` (when given)
// receives "{folder}: {the system's description}", else it is left empty.
// Every entry whose name matches is listed, whatever its kind; the readers
// take only regular files.
std::optional<DataFiles> find_data_files(std::string_view src_path, std::string* reason = nullptr);

struct AnalysisResult {
    HullList hulls;
    ComponentList comps;
    std::size_t hull_file_count = 0;
    std::size_t comp_file_count = 0;
    // "{file name}: {reason}" for every file that gave no entries because it
    // could not be read, is not well-formed or memory ran out for it ("not
    // enough memory"), or whose bytes had to be replaced to be read, in
    // reading order.
    std::vector<std::string> problems;
};

// Told before each file is read: its number counted from 1 over both lists,
// the number of files in all, and its path.
using ReadProgress = FileProgress;

// For tests, what cannot be seen from outside the reading: the cores it
// plans with (0: the machine's), and a watcher told on the reading thread
// as the read of a file starts (`started` true) and as it ends, with the
// file's number counted from 0 over both lists.
struct ReadingProbe {
    unsigned cores = 0;
    std::function<void(std::size_t file, bool started)> watch;
};

// Ship hull files first, each list in its order; entries in document order.
// A file that memory runs out for is left unread and the others are read;
// std::bad_alloc comes out only when there is not even room to keep track
// of the files. When `progress` throws, no further file is started, and
// the exception comes out once the files being read are done.
AnalysisResult read_data_files(const DataFiles& files, const ReadProgress& progress = {},
                               const ReadingProbe& probe = {});

// Why an analysis stopped when std::bad_alloc came out of read_data_files.
inline constexpr const char* ANALYSIS_OUT_OF_MEMORY =
    "Not enough memory to read the source folder; the last analysis stays.";

// "Analysis: {n} ShipHull files ({m} entries)  ·  {k} ComponentDef files ({l} entries)"
std::string analysis_status(const AnalysisResult& result);

} // namespace tolvex
