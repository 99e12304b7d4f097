#include "core/sys/source_file.h"

#include "core/sys/platform.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace tolvex {

namespace fs = std::filesystem;

namespace {

std::string system_message(int error)
{
    return std::generic_category().message(error);
}

// The folder part of a path: "." for a bare name.
std::string folder_part(const fs::path& p) { return from_fs_path(p.has_parent_path() ? p.parent_path() : fs::path(".")); }

FileStamp stamp_of(const FileFacts& facts)
{
    FileStamp stamp;
    stamp.exists = facts.kind != FileFacts::Kind::Missing;
    stamp.size = facts.size;
    stamp.modified = facts.modified;
    return stamp;
}

} // namespace

FileStamp file_stamp(const std::string& path) { return stamp_of(file_facts(path)); }

RegularRead read_regular_file(const std::string& path, std::uintmax_t max_size,
                              const std::function<char*(std::size_t)>& room)
{
    RegularRead out;
    const auto refuse = [&out](ReadRefusal refusal, std::string reason = {}) {
        out.refusal = refusal;
        out.reason = std::move(reason);
        return out;
    };
    // Looked at before the open: a folder, a pipe, a device or a socket is
    // not opened (a pipe would block the open, a device could read without
    // end).
    const FileFacts look = file_facts(path);
    if (look.kind == FileFacts::Kind::Folder)
        return refuse(ReadRefusal::Folder);
    if (look.kind == FileFacts::Kind::Other)
        return refuse(ReadRefusal::NotRegular);

    // A missing file fails here, with the system's reason. Without blocking:
    // a pipe put in the file's place since the look must not hang the open.
    ReadOnlyFile file(path);
    if (file.open_error() != 0)
        return refuse(ReadRefusal::Failed, system_message(file.open_error()));
    // Looked at before the read: a change during the read makes the stamp
    // older than the text, never newer.
    const FileFacts facts = file.facts();
    if (facts.kind != FileFacts::Kind::Regular)
        return refuse(ReadRefusal::NotRegular);
    out.stamp = stamp_of(facts);
    out.name_is_file = file.name_is_file();
    if (out.stamp.size > max_size)
        return refuse(ReadRefusal::TooLarge);
    const auto size = static_cast<std::size_t>(out.stamp.size);
    char* data = room(size);
    std::size_t got = 0;
    while (got < size) {
        const std::int64_t n = file.read(data + got, size - got);
        if (n < 0)
            return refuse(ReadRefusal::Failed, system_message(errno));
        if (n == 0)
            break;  // shorter now than when looked at
        got += static_cast<std::size_t>(n);
    }
    out.size = got;
    return out;
}

std::optional<SourceRead> read_source_file(const std::string& path, const std::function<char*(std::size_t)>& room,
                                           std::string* problem, const ResolvedFolder* folder)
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
    SourceRead out;
    out.size = read.size;
    out.source.stamp = read.stamp;
    const fs::path p = to_fs_path(path);
    const std::string parent = folder_part(p);
    const std::string resolved = folder && folder->given == parent ? folder->resolved : resolved_path(parent);
    out.source.listed_path = from_fs_path(to_fs_path(resolved) / p.filename());
    // A name that is no link is the file itself.
    if (!read.name_is_file)
        out.source.set_real_path(resolved_path(path));
    return out;
}

std::string resolved_path(const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(to_fs_path(path), ec);
    if (ec)
        return path;
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec)
        resolved = absolute.lexically_normal();
    // One separator throughout ("\\" on Windows, where "/" is taken too), so
    // that two spellings of one path compare equal.
    return from_fs_path(resolved.make_preferred());
}

ResolvedFolder resolved_folder_of(const std::string& path)
{
    ResolvedFolder folder;
    folder.given = folder_part(to_fs_path(path));
    folder.resolved = resolved_path(folder.given);
    return folder;
}

std::string path_key(const std::string& resolved)
{
    if constexpr (NAMES_IGNORE_CASE)
        return QString::fromStdString(resolved).toCaseFolded().toStdString();
    return resolved;
}

bool same_folder(std::string_view a, std::string_view b)
{
    std::error_code ec;
    const fs::path pa = to_fs_path(a);
    const fs::path pb = to_fs_path(b);
    if (a.empty() || b.empty() || !fs::is_directory(pa, ec) || !fs::is_directory(pb, ec))
        return false;
    return path_key(resolved_path(std::string(a))) == path_key(resolved_path(std::string(b)));
}

bool is_folder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(to_fs_path(path), ec);
}

bool list_folder_entries(const std::string& folder, std::string& why,
                         const std::function<void(std::string_view name)>& take)
{
    std::error_code ec;
    for (fs::directory_iterator it(to_fs_path(folder), ec), end; !ec && it != end; it.increment(ec))
        take(from_fs_path(it->path().filename()));
    if (ec) {
        why = ec.message();
        return false;
    }
    return true;
}

std::string folder_of(const std::string& resolved)
{
    return from_fs_path(to_fs_path(resolved).parent_path());
}

} // namespace tolvex
