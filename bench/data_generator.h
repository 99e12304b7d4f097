#pragma once
// Realistic source folders for benchmarks: ship hull and component
// definition files with indentation, comments, unnamed components and the
// extra elements that real data files carry.

#include <cstdint>
#include <string>
#include <vector>

namespace tolvex::bench {

struct SourceFolder {
    std::string path;                     // the folder
    std::vector<std::string> hull_files;  // full paths, in name order
    std::vector<std::string> comp_files;  // full paths, in name order
    std::int64_t bytes = 0;               // size of all files together
};

// Writes a new folder "source_{entries}" inside `parent` (which must exist)
// with 4 ship hull files and 4 component definition files holding `entries`
// readable entries in all, half of them ship hulls. The same arguments give
// the same files.
SourceFolder write_source_folder(const std::string& parent, int entries);

// The folder for `entries` in a temporary folder of the process, written on
// first use and removed when the process ends.
const SourceFolder& cached_source_folder(int entries);

} // namespace tolvex::bench
