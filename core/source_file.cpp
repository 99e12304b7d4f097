/*
 * Reads data files into memory the caller gives and turns paths into comparison keys.
 * read_regular_file takes a FileStamp before it reads, opens without blocking and checks the open
 * descriptor again. read_source_file turns its refusals into text and records the stamp with two
 * resolved paths. resolved_path, path_key and same_folder compare paths with links resolved, case
 * folded where names ignore case. Paths travel as byte strings, converted at each file system call
 * by to_fs and from_fs.
 */
#include "core/source_file.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvex {

namespace fs = std::filesystem;

namespace {

// Paths are kept as the bytes the system names files with: a name that is
// not UTF-8 text is still a name (on Windows they are UTF-8 text).
fs::path to_fs(std::string_view path)
{
#ifdef Q_OS_WIN
    return fs::path(std::u8string(path.begin(), path.end()));
#else
    return fs::path(std::string(path));
#endif
}

std::string from_fs(const fs::path& p)
{
#ifdef Q_OS_WIN
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
#else
    return p.native();
#endif
}

std::string system_message(int error)
{
    return std::generic_category().message(error);
}

} // namespace

FileStamp file_stamp(const std::string& path)
{
    const fs::path p = to_fs(path);
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    // A failed status and a missing path give the default stamp with exists false. Since status
    // follows links, a dangling link counts as missing too.
    if (ec || !fs::exists(status))
        return {};
    FileStamp stamp;
    stamp.exists = true;
    if (fs::is_regular_file(status)) {
        const std::uintmax_t size = fs::file_size(p, ec);
        // A size that cannot be read counts as 0, and so does a modification time that cannot be
        // read below.
        stamp.size = ec ? 0 : size;
    }
    const fs::file_time_type modified = fs::last_write_time(p, ec);
    stamp.modified = ec ? 0 : static_cast<std::int64_t>(modified.time_since_epoch().count());
    return stamp;
}

RegularRead read_regular_file(const std::string& path, std::uintmax_t max_size,
                              const std::function<char*(std::size_t)>& room)
{
    RegularRead out;
    const auto refuse = [&out](ReadRefusal refusal, std::string reason = {}) {
        out.refusal = refusal;
        out.reason = std::move(reason);
        return out;
    };
    std::error_code ec;
    const fs::file_status status = fs::status(to_fs(path), ec);
    // The error code is not looked at: when status fails, none of these tests holds, and the open
    // below reports the system's reason.
    if (fs::is_directory(status))
        return refuse(ReadRefusal::Folder);
    // A pipe would block the open, a device could read without end.
    if (fs::exists(status) && !fs::is_regular_file(status))
        return refuse(ReadRefusal::NotRegular);
    // Looked at before the read: a change during the read makes the stamp
    // older than the text, never newer.
    out.stamp = file_stamp(path);
    // The limit is compared with the size seen at the look. A missing file has size 0, passes this
    // test and then fails at the open.
    if (out.stamp.size > max_size)
        return refuse(ReadRefusal::TooLarge);

    // A missing file fails here, with the system's reason. Without blocking:
    // a pipe put in the file's place since the look must not hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return refuse(ReadRefusal::Failed, system_message(errno));
    struct stat st {};
    // The path may name something else since the look, so the descriptor itself must be a regular
    // file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(ReadRefusal::NotRegular);
    }
    const auto size = static_cast<std::size_t>(out.stamp.size);
    // room is asked for the size seen at the look, so a file that grew since then is read only up
    // to that size.
    char* data = room(size);
    std::size_t got = 0;
    while (got < size) {
        // The reads go in pieces of at most 1 << 30 bytes.
        constexpr std::size_t PIECE = std::size_t{1} << 30;
        const ssize_t n = ::read(fd, data + got, std::min(size - got, PIECE));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return refuse(ReadRefusal::Failed, system_message(error));
        }
        if (n == 0)
            break;  // shorter now than when looked at
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // got is below the stamp's size when the file shrank, and read_source_file reports got.
    out.size = got;
    return out;
}

std::optional<SourceRead> read_source_file(const std::string& path, const std::function<char*(std::size_t)>& room,
                                           std::string* problem)
{
    RegularRead read = read_regular_file(path, MAX_DATA_FILE_SIZE, room);
    if (read.refusal != ReadRefusal::None) {
        if (problem) {
            switch (read.refusal) {
            case ReadRefusal::Folder: *problem = "cannot be read: it is a folder"; break;
            case ReadRefusal::NotRegular: *problem = "cannot be read: it is not a regular file"; break;
            case ReadRefusal::TooLarge: *problem = "2 GiB or larger; not read"; break;
            default: *problem = "cannot be read: " + read.reason; break;
            }
        }
        return std::nullopt;
    }
    auto source = std::make_shared<SourceFile>();
    source->stamp = read.stamp;
    source->real_path = resolved_path(path);
    const fs::path p = to_fs(path);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    // Only the folder is resolved, so a link that is the file itself stays by its name in
    // listed_path, while real_path follows it. A bare name gets "." as its folder.
    source->listed_path = from_fs(to_fs(resolved_path(from_fs(folder))) / p.filename());
    return SourceRead{read.size, std::move(source)};
}

std::string resolved_path(const std::string& path)
{
    std::error_code ec;
    // When no absolute form can be had, the path is returned unchanged.
    const fs::path absolute = fs::absolute(to_fs(path), ec);
    if (ec)
        return path;
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    // weakly_canonical resolves links as far as the path exists and keeps the rest. If it fails,
    // only "." and ".." are removed, lexically.
    return from_fs(ec ? absolute.lexically_normal() : resolved);
}

std::string path_key(const std::string& resolved)
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return QString::fromStdString(resolved).toCaseFolded().toStdString();
#else
    return resolved;
#endif
}

bool same_folder(std::string_view a, std::string_view b)
{
    std::error_code ec;
    const fs::path pa = to_fs(a);
    const fs::path pb = to_fs(b);
    // Empty texts, and anything but two existing folders, never count as the same folder.
    if (a.empty() || b.empty() || !fs::is_directory(pa, ec) || !fs::is_directory(pb, ec))
        return false;
    return path_key(resolved_path(std::string(a))) == path_key(resolved_path(std::string(b)));
}

bool is_folder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(to_fs(path), ec);
}

std::optional<std::vector<std::string>> folder_entry_names(const std::string& folder, std::string& why)
{
    std::error_code ec;
    std::vector<std::string> names;
    // A failure to open or to step ends the loop with ec set. The names are bare entry names in
    // the order the system lists them, without "." and "..".
    for (fs::directory_iterator it(to_fs(folder), ec), end; !ec && it != end; it.increment(ec))
        names.push_back(from_fs(it->path().filename()));
    if (ec) {
        why = ec.message();
        return std::nullopt;
    }
    return names;
}

std::string folder_of(const std::string& resolved)
{
    // A path without a separator gives an empty result.
    return from_fs(to_fs(resolved).parent_path());
}

} // namespace tolvex
