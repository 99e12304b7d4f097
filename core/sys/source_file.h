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
    FileStamp stamp;          // as read, or as a save of this program last left it

    // The file itself with links resolved: its listed path unless that is a link.
    const std::string& real_path() const { return other_real_path_ ? *other_real_path_ : listed_path; }
    void set_real_path(std::string path)
    {
        if (path == listed_path)
            other_real_path_.reset();
        else
            other_real_path_ = std::make_shared<const std::string>(std::move(path));
    }

private:
    // Null when it is the listed path: a folder holds thousands of files.
    std::shared_ptr<const std::string> other_real_path_;
};

// Why read_regular_file did not read a file.
enum class ReadRefusal {
    None,        // read
    Folder,      // a folder
    NotRegular,  // a pipe, a device or a socket
    TooLarge,    // larger than the bound asked for
    Failed,      // it could not be opened or read (missing included)
};

struct RegularRead {
    ReadRefusal refusal = ReadRefusal::None;
    std::string reason;    // Failed: the system's description ("Permission denied")
    std::size_t size = 0;  // bytes read
    FileStamp stamp;       // as looked at before the read
    bool name_is_file = false;  // the name is known to be no link
};

// Reads a regular file, or a link to one, by the bytes of its name, up to
// the size it had when it was looked at, into the memory that `room` gives
// for that size (which must hold that many bytes). A folder, a pipe, a
// device or a socket is never opened (nor one that takes a regular file's
// place between the look and the open), and a file larger than `max_size`
// is not read.
RegularRead read_regular_file(const std::string& path, std::uintmax_t max_size,
                              const std::function<char*(std::size_t)>& room);

// Data files of this size and more are not read: the XML reader takes less.
inline constexpr std::uintmax_t MAX_DATA_FILE_SIZE = (std::uintmax_t{1} << 31) - 1;

// A folder as its files' paths name it, and with links resolved: looked up
// once for the many files read from it.
struct ResolvedFolder {
    std::string given;     // the folder part of the files' paths ("." for none)
    std::string resolved;  // resolved_path of it
};
ResolvedFolder resolved_folder_of(const std::string& path);

struct SourceRead {
    std::size_t size = 0;  // bytes read
    SourceFile source;
};

// The bytes of a regular file, or of a link to one, read up to the size the
// file had when it was looked at, with what was seen of it. They are read
// into the memory that `room` gives for that size, which must hold that
// many bytes. Nothing for a missing path, a folder, a pipe, a device or a
// socket (none of them is opened), for a file of 2 GiB or more, and for a
// file that cannot be opened or read; then `problem`, when given, says why
// ("cannot be read: it is a folder", "2 GiB or larger; not read").
// `folder`, when it is the path's folder, gives that folder resolved.
std::optional<SourceRead> read_source_file(const std::string& path, const std::function<char*(std::size_t)>& room,
                                           std::string* problem = nullptr,
                                           const ResolvedFolder* folder = nullptr);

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

// True when the path names a folder (or a link to one).
bool is_folder(const std::string& path);

// The names of every entry of a folder (but "." and ".."), as the bytes the
// system gives, in no order, each handed to `take` as it is listed, none
// kept: false when the folder cannot be listed, and then `why` holds the
// system's description (`take` may have had some names then).
bool list_folder_entries(const std::string& folder, std::string& why,
                         const std::function<void(std::string_view name)>& take);

// The folder part of a resolved path.
std::string folder_of(const std::string& resolved);

} // namespace tolvex
