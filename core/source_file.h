#pragma once
// What the analysis saw of one data file on disk. The entries of a file keep
// it, so that a save can tell whether the file changed since it was read,
// and which target files are source files.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex {

// Size and modification time of what a path names, links followed.
struct FileStamp {
    bool exists = false;        // false for a missing path and a dangling link
    std::uintmax_t size = 0;    // 0 for anything but a regular file
    std::int64_t modified = 0;  // ticks of the file system clock
    bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const std::string& path);

struct SourceFile {
    std::string listed_path;  // its folder with links resolved, joined with its name
    std::string real_path;    // the file itself with links resolved
    FileStamp stamp;          // as read, or as a save of this program last left it
};

struct SourceRead {
    std::size_t size = 0;  // bytes read
    std::shared_ptr<SourceFile> source;
};

// The bytes of a regular file, or of a link to one, read up to the size the
// file had when it was looked at, with what was seen of it. They are read
// into the memory that `room` gives for that size, which must hold that
// many bytes. Nothing for a missing path, a folder, a pipe, a device or a
// socket (none of them is opened), and for a file that cannot be opened or
// read; then `problem`, when given, says why ("cannot be read: it is a
// folder").
std::optional<SourceRead> read_source_file(const std::string& path, const std::function<char*(std::size_t)>& room,
                                           std::string* problem = nullptr);

// The absolute form of `path` with links resolved as far as it exists: for
// a missing file, its folder's resolved path joined with its name. Used as a
// comparison key (see path_key).
std::string resolved_path(const std::string& path);

// A resolved path as a comparison key: as it is where file names are case
// sensitive, case folded on Windows and macOS.
std::string path_key(const std::string& resolved);

// True when both texts name existing folders that are one folder once links
// are resolved (".." and "." and repeated separators included).
bool same_folder(std::string_view a, std::string_view b);

// Empty when the folder can be listed; else the system's description of why
// not ("Permission denied").
std::string folder_listing_failure(const std::string& folder);

// The folder part of a resolved path.
std::string folder_of(const std::string& resolved);

} // namespace tolvex
