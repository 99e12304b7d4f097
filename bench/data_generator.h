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

// How the files are written.
enum class Shape {
    // Indented and commented like real data files, about 490 bytes an entry.
    Typical,
    // About 300 bytes an entry: many short elements, nested value elements,
    // short texts, a comment after every component id, tabs for indentation
    // and CR LF line ends in half of the files.
    Dense,
    // About 300 bytes an entry, as many mod files are written: 7 to 9 child
    // elements with text per ship hull, some of them nested value elements,
    // a namespace declaration on the root, a comment after every component
    // id, blanks for indentation.
    Mixed,
};

// "typical", "dense" or "mixed"
const char* shape_name(Shape shape);

// Writes a new folder "source_{entries}" ("dense_{entries}",
// "mixed_{entries}" for the other shapes) inside `parent` (which must exist) with 4 ship hull files and 4
// component definition files holding `entries` readable entries in all,
// half of them ship hulls. The same arguments give the same files.
SourceFolder write_source_folder(const std::string& parent, int entries, Shape shape = Shape::Typical);

// The folder for `entries` in a temporary folder of the process, written on
// first use and removed when the process ends.
const SourceFolder& cached_source_folder(int entries, Shape shape = Shape::Typical);

// Writes a new folder "many_{files}_{empty}" inside `parent` with `files`
// small data files of `entries_per_file` entries each (ship hull and
// component definition files by turns) and `empty` ship hull files that
// give no entries, as a mod's folder of many small files looks.
SourceFolder write_many_files_folder(const std::string& parent, int files, int entries_per_file, int empty = 0);

// The folder of `files` files of one entry each, written on first use into
// the same temporary folder.
const SourceFolder& cached_many_files_folder(int files);

} // namespace tolvex::bench
