// Replacing whole files atomically on Windows (core/sys/folder_writer.h; the
// POSIX version is core/sys/folder_writer_posix.cpp). Each new content goes in full to
// a temporary file of the folder, is flushed to the device, and then takes
// its file's place with one MoveFileEx that replaces the old file and
// returns only when the move is on the device.

#include "core/sys/folder_writer.h"
#include "core/sys/folder_writer_parts.h"

#include "core/sys/platform.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace tolvex {

namespace {

// The text of a Windows error number.
std::string error_text(DWORD error)
{
    return std::system_category().message(static_cast<int>(error));
}

// The text of the last failed Windows call.
std::string last_error_text()
{
    return error_text(::GetLastError());
}

// Writes all of `text` to `fd`; 0 or the error number of the failing write.
int write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(text.size(), IO_PIECE));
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

FolderWriter::FolderWriter(const std::string& folder) : folder_(folder)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(to_fs_path(folder), ec))
        open_error_ = ec ? ec.message() : system_text(ENOENT);
}

FolderWriter::~FolderWriter()
{
    if (!committed_)
        for (const Staged& s : staged_)
            ::_wunlink((to_fs_path(folder_) / to_fs_path(s.temp)).c_str());
    if (lock_file_) {
        // The lock file goes with the lock. It is marked for removal while
        // the lock is still held, so that a writer which takes the lock
        // after it sees that the file is no longer the one of the folder.
        HANDLE file = static_cast<HANDLE>(lock_file_);
        FILE_DISPOSITION_INFO remove{TRUE};
        ::SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
        ::CloseHandle(file);  // releases the lock
    }
}

namespace {

// How many times a writer that took the lock of a lock file that was
// removed meanwhile opens the name again before it waits.
constexpr int STALE_LOCK_TRIES = 4;

// Whether the lock file `file` is no longer the one under its name: its
// last holder removed it after this writer opened it.
bool is_removed(HANDLE file)
{
    FILE_STANDARD_INFO info{};
    return ::GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info)
           && (info.DeletePending || info.NumberOfLinks == 0);
}

// Whether the lock file `path`, which could not be opened, is one that its
// holder removed: it stays under its name until every handle to it is
// closed, and cannot be opened (nor asked for its attributes) until then.
bool is_being_removed(const std::filesystem::path& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    const DWORD error = ::GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

} // namespace

FolderWriter::LockResult FolderWriter::try_lock()
{
    // The lock file itself, never what a link in its place points to, and
    // only a regular file. Every writer opens it for as long as it tries
    // or holds the lock, and the holder removes it when it lets the lock
    // go; so nothing stays in the folder after a save. A writer that was
    // killed leaves it, and the next save takes and removes it.
    const std::filesystem::path path = to_fs_path(folder_) / to_fs_path(SAVE_LOCK_NAME);
    const auto shown = [&] { return QDir::toNativeSeparators(QString::fromStdString(from_fs_path(path))); };
    for (int attempt = 0; attempt < STALE_LOCK_TRIES; ++attempt) {
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_ACCESS_DENIED && is_being_removed(path))
                return LockResult::Busy;
            lock_error_ = QStringLiteral("The lock file %1 cannot be opened: %2")
                              .arg(shown(), QString::fromStdString(error_text(error)))
                              .toStdString();
            return LockResult::Failed;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info)
            || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
            ::CloseHandle(file);
            lock_error_ = QStringLiteral("The lock file %1 is not a regular file.").arg(shown()).toStdString();
            return LockResult::Failed;
        }
        OVERLAPPED first_byte{};
        const bool taken = ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first_byte);
        const DWORD error = taken ? ERROR_SUCCESS : ::GetLastError();
        const bool removed = is_removed(file);
        if (taken && !removed) {
            lock_file_ = file;
            return LockResult::Taken;
        }
        ::CloseHandle(file);  // also lets the lock go, and a removed file its name
        if (removed)
            continue;
        if (error == ERROR_LOCK_VIOLATION)
            return LockResult::Busy;
        lock_error_ = error_text(error);
        return LockResult::Failed;
    }
    return LockResult::Busy;
}

std::string FolderWriter::stage_locked(const std::string& name, std::string_view text, ReplaceCheck check)
{
    const std::filesystem::path folder = to_fs_path(folder_);
    const std::filesystem::path target = folder / to_fs_path(name);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FOLDER_IN_THE_WAY;
    // A file that its owner keeps read-only is not replaced.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return not_writable_text(
            QDir::toNativeSeparators(QString::fromStdString(from_fs_path(target))).toStdString());

    std::string temp;
    std::string failed;
    std::filesystem::path temp_path;  // made before the file, so that removing it needs no memory
    const int fd = create_temp_file(
        [&](const std::string& t) {
            temp_path = folder / to_fs_path(t);
            return ::_wopen(temp_path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                            _S_IREAD | _S_IWRITE);
        },
        temp, failed);
    if (fd < 0)
        return failed;

    // Flushed to the device before it can take the old file's place.
    int error = write_all(fd, text);
    if (error == 0 && ::_commit(fd) != 0)
        error = errno;
    if (::_close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::_wunlink(temp_path.c_str());
        return system_text(error);
    }
    try {
        staged_.push_back({name, temp, std::move(check), {}});
    } catch (const std::bad_alloc&) {
        ::_wunlink(temp_path.c_str());  // not listed, so nothing else would remove it
        throw;
    }
    return {};
}

std::vector<std::string> FolderWriter::commit()
{
    // Until the end, memory that runs out leaves the temporary files of the
    // files not yet in place to the destructor.
    const std::filesystem::path folder = to_fs_path(folder_);
    std::vector<std::string> out;
    out.reserve(staged_.size());
    for (Staged& s : staged_) {
        const std::filesystem::path temp = folder / to_fs_path(s.temp);
        if (s.check)
            s.error = s.check(s.name, s.temp);
        if (s.error.empty()
            && !::MoveFileExW(temp.c_str(), (folder / to_fs_path(s.name)).c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            s.error = last_error_text();
        if (!s.error.empty())
            ::_wunlink(temp.c_str());
        out.push_back(std::move(s.error));
    }
    committed_ = true;
    staged_.clear();
    return out;
}

void FolderWriter::remove_leftovers()
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(to_fs_path(folder_), ec), end; !ec && it != end; it.increment(ec)) {
        if (is_temp_name(from_fs_path(it->path().filename())) && it->is_regular_file(ec) && !it->is_symlink(ec))
            ::_wunlink(it->path().c_str());
    }
}

} // namespace tolvex
