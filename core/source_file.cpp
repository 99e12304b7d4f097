#include "core/source_file.h"

#include <QFile>
#include <QString>

#include <filesystem>
#include <system_error>

namespace tolvex {

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 text everywhere in the program.
fs::path to_fs(std::string_view utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string from_fs(const fs::path& p)
{
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

FileStamp file_stamp(const std::string& path)
{
    const fs::path p = to_fs(path);
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    if (ec || !fs::exists(status))
        return {};
    FileStamp stamp;
    stamp.exists = true;
    if (fs::is_regular_file(status)) {
        const std::uintmax_t size = fs::file_size(p, ec);
        stamp.size = ec ? 0 : size;
    }
    const fs::file_time_type modified = fs::last_write_time(p, ec);
    stamp.modified = ec ? 0 : static_cast<std::int64_t>(modified.time_since_epoch().count());
    return stamp;
}

std::optional<SourceRead> read_source_file(const std::string& path, const std::function<char*(std::size_t)>& room,
                                           std::string* problem)
{
    const auto fail = [problem](std::string reason) -> std::optional<SourceRead> {
        if (problem)
            *problem = "cannot be read: " + reason;
        return std::nullopt;
    };
    std::error_code ec;
    const fs::file_status status = fs::status(to_fs(path), ec);
    if (fs::is_directory(status))
        return fail("it is a folder");
    // A pipe would block the open, a device could read without end.
    if (fs::exists(status) && !fs::is_regular_file(status))
        return fail("it is not a regular file");
    // Looked at before the read: a change during the read makes the stamp
    // older than the text, never newer.
    auto source = std::make_shared<SourceFile>();
    source->stamp = file_stamp(path);

    // A missing file fails here, with the system's reason.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString().toStdString());
    const auto size = static_cast<std::size_t>(source->stamp.size);
    const qint64 got = file.read(room(size), static_cast<qint64>(size));
    if (got < 0 || file.error() != QFileDevice::NoError)
        return fail(file.errorString().toStdString());

    source->real_path = resolved_path(path);
    const fs::path p = to_fs(path);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    source->listed_path = from_fs(to_fs(resolved_path(from_fs(folder))) / p.filename());
    return SourceRead{static_cast<std::size_t>(got), std::move(source)};
}

std::string resolved_path(const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(to_fs(path), ec);
    if (ec)
        return path;
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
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
    if (a.empty() || b.empty() || !fs::is_directory(pa, ec) || !fs::is_directory(pb, ec))
        return false;
    return path_key(resolved_path(std::string(a))) == path_key(resolved_path(std::string(b)));
}

std::string folder_listing_failure(const std::string& folder)
{
    std::error_code ec;
    const fs::directory_iterator listing(to_fs(folder), ec);
    return ec ? ec.message() : std::string();
}

std::string folder_of(const std::string& resolved)
{
    return from_fs(to_fs(resolved).parent_path());
}

} // namespace tolvex
