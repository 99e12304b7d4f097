// Replacing whole files atomically on Windows (core/atomic_write.h; the
// POSIX version is core/atomic_write.cpp). Each new content goes in full to
// a temporary file of the folder, is flushed to the device, and then takes
// its file's place with one MoveFileEx that replaces the old file and
// returns only when the move is on the device.

#include "core/atomic_write.h"
#include "core/temp_names.h"

#include "core/platform.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace tolvex {

namespace {


std::string system_text(int error)
{
    return std::generic_category().message(error);
}

// The text of a failed Windows call.
std::string last_error_text()
{
    return std::system_category().message(static_cast<int>(::GetLastError()));
}

// Writes all of `text` to `fd`; 0 or the error number of the failing write.
int write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(text.size(), 1u << 30));
        const int n = ::_write(fd, text.data(), piece);
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

} // namespace

FolderWriter::FolderWriter(const std::string& folder, bool locked) : folder_(folder), locked_(locked)
{
    std::error_code ec;
    if (std::filesystem::is_directory(to_fs_path(folder), ec))
        dir_ = 0;
    else
        open_error_ = ec ? ec.message() : system_text(ENOENT);
}

FolderWriter::~FolderWriter()
{
    if (dir_ < 0 || committed_)
        return;
    for (const Staged& s : staged_)
        ::_wunlink((to_fs_path(folder_) / to_fs_path(s.temp)).c_str());
}

std::string FolderWriter::temp_prefix() const
{
    return std::string(locked_ ? SAVE_TEMP_PREFIX : TEMP_PREFIX);
}

std::string FolderWriter::stage(const std::string& name, std::string_view text)
{
    if (dir_ < 0)
        return open_error_;
    const std::filesystem::path folder = to_fs_path(folder_);
    const std::filesystem::path target = folder / to_fs_path(name);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FOLDER_IN_THE_WAY;
    // A file that its owner keeps read-only is not replaced.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return QStringLiteral("Existing file %1 is not writable")
            .arg(QDir::toNativeSeparators(QString::fromStdString(from_fs_path(target))))
            .toStdString();

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = random_temp_name(temp_prefix());
        fd = ::_wopen((folder / to_fs_path(temp)).c_str(),
                      _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST)
            return system_text(errno);
    }
    if (fd < 0)
        return system_text(EEXIST);

    // Flushed to the device before it can take the old file's place.
    int error = write_all(fd, text);
    if (error == 0 && ::_commit(fd) != 0)
        error = errno;
    if (::_close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::_wunlink((folder / to_fs_path(temp)).c_str());
        return system_text(error);
    }
    staged_.push_back({name, std::move(temp), {}});
    return {};
}

std::vector<std::string> FolderWriter::commit()
{
    committed_ = true;
    const std::filesystem::path folder = to_fs_path(folder_);
    std::vector<std::string> out;
    out.reserve(staged_.size());
    for (Staged& s : staged_) {
        const std::filesystem::path temp = folder / to_fs_path(s.temp);
        if (!::MoveFileExW(temp.c_str(), (folder / to_fs_path(s.name)).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            s.error = last_error_text();
            ::_wunlink(temp.c_str());
        }
        out.push_back(std::move(s.error));
    }
    staged_.clear();
    return out;
}

void FolderWriter::remove_leftovers()
{
    if (!locked_ || dir_ < 0)
        return;
    QDir folder(QString::fromStdString(folder_));
    const QString pattern = QString::fromLatin1(SAVE_TEMP_PREFIX.data(), SAVE_TEMP_PREFIX.size())
        + QStringLiteral("*") + QString::fromLatin1(TEMP_SUFFIX.data(), TEMP_SUFFIX.size());
    const qsizetype length = static_cast<qsizetype>(SAVE_TEMP_PREFIX.size() + TEMP_RANDOM + TEMP_SUFFIX.size());
    for (const QString& name : folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
        if (name.size() == length)
            folder.remove(name);
}

std::string write_atomically(const QString& path, std::string_view text)
{
    const QFileInfo info(path);
    if (info.isDir())
        return FOLDER_IN_THE_WAY;
    FolderWriter writer(info.absolutePath().toStdString());
    if (std::string error = writer.stage(info.fileName().toStdString(), text); !error.empty())
        return error;
    std::vector<std::string> result = writer.commit();
    return result.empty() ? std::string("The file could not be written.") : std::move(result.front());
}

} // namespace tolvex
