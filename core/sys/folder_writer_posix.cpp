// Replacing whole files atomically on POSIX systems (core/sys/folder_writer.h;
// the Windows version is core/sys/folder_writer_windows.cpp).

#include "core/sys/folder_writer.h"
#include "core/sys/folder_writer_parts.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>  // renameat2
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvex {

namespace {

// Threads that put files in place, and the files it takes to start another.
constexpr std::size_t RENAME_THREADS = 4;
constexpr std::size_t FILES_PER_THREAD = 4;

// Writes all of `text` to `fd`; 0 or the error number of the failing write.
// A device that takes only part of the text fails the next write with the
// reason (no space, file too large).
int write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Makes the data of `temp` durable; 0 or the error number.
int sync_file(int dir, const std::string& temp)
{
    const int fd = ::openat(dir, temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
#ifdef __linux__
    const int status = ::fdatasync(fd);
#else
    const int status = ::fsync(fd);
#endif
    const int error = status != 0 ? errno : 0;
    ::close(fd);
    return error;
}

// Puts the new content `temp` in place of `name`; 0 or the error number, or
// why not in `refused`. With a check, the two change places in one step and
// what came out of the name is looked at: when it is not the file the check
// expects (it changed after the last look), it goes back. Where the swap is
// not offered, a plain rename, a moment after the last look.
int put_in_place_of(int dir, const std::string& temp, const std::string& name,
                    const FolderWriter::ReplaceCheck& check, std::string& refused)
{
#ifdef RENAME_EXCHANGE
    if (check) {
        if (::renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_EXCHANGE) == 0) {
            try {
                refused = check(temp, name);
            } catch (const std::bad_alloc&) {
                // Not looked at for lack of memory: what came out goes back.
                ::renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_EXCHANGE);
                throw;
            }
            if (!refused.empty())
                ::renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_EXCHANGE);
            return 0;
        }
        if (errno == ENOENT) {  // the file went away after the last look
            refused = check(name, temp);
            if (!refused.empty())
                return 0;
        } else if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            return errno;
        }
    }
#endif
    return ::renameat(dir, temp.c_str(), dir, name.c_str()) == 0 ? 0 : errno;
}

} // namespace

FolderWriter::FolderWriter(const std::string& folder) : folder_(folder)
{
    // Open for reading, which its lock needs: a folder that may be written
    // but not read cannot be locked, so nothing is written into it.
    dir_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0)
        open_error_ = system_text(errno);
}

FolderWriter::~FolderWriter()
{
    if (dir_ < 0)
        return;
    if (!committed_)
        for (const Staged& s : staged_)
            ::unlinkat(dir_, s.temp.c_str(), 0);
    ::close(dir_);  // releases the lock
}

FolderWriter::LockResult FolderWriter::try_lock()
{
    for (;;) {
        if (::flock(dir_, LOCK_EX | LOCK_NB) == 0)
            return LockResult::Taken;
        if (errno == EWOULDBLOCK)
            return LockResult::Busy;
        if (errno != EINTR) {
            lock_error_ = system_text(errno);
            return LockResult::Failed;
        }
    }
}

std::string FolderWriter::stage_locked(const std::string& name, std::string_view text, ReplaceCheck check)
{
    // The new file takes the permissions of the file it replaces; a new
    // file gets the usual ones (0666 less the process's mask).
    struct stat old {};
    const bool exists = ::fstatat(dir_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return FOLDER_IN_THE_WAY;
    // A file that its owner keeps read-only is not replaced.
    if (exists && S_ISREG(old.st_mode) && ::faccessat(dir_, name.c_str(), W_OK, 0) != 0 && errno == EACCES)
        return not_writable_text(
            QDir(QString::fromStdString(folder_)).filePath(QString::fromStdString(name)).toStdString());

    std::string temp;
    std::string failed;
    const int fd = create_temp_file(
        [&](const std::string& t) { return ::openat(dir_, t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); },
        temp, failed);
    if (fd < 0)
        return failed;
    if (exists && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);

    int error = write_all(fd, text);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(dir_, temp.c_str(), 0);
        return system_text(error);
    }
    try {
        staged_.push_back({name, temp, std::move(check), {}});
    } catch (const std::bad_alloc&) {
        ::unlinkat(dir_, temp.c_str(), 0);  // not listed, so nothing else would remove it
        throw;
    }
    return {};
}

std::vector<std::string> FolderWriter::commit()
{
    committed_ = true;
    // Durable together: one sync of the file system that holds the folder.
    // A single file, and every file where that fails or is not offered, on
    // its own, so that a failure is told per file.
#ifdef __linux__
    const bool synced = staged_.size() > 1 && ::syncfs(dir_) == 0;
#else
    const bool synced = false;
#endif
    // Replacing a file frees the blocks of its old content, and the file
    // system may wait for the device each time: a few threads keep several
    // of those waits under way at once. Each file has its own slot.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> renamed{false};
    std::atomic<bool> out_of_memory{false};
    const auto put_in_place = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < staged_.size();) {
            Staged& s = staged_[i];
            try {
                int error = synced ? 0 : sync_file(dir_, s.temp);
                if (error == 0 && s.check)
                    s.error = s.check(s.name, s.temp);
                if (error == 0 && s.error.empty())
                    error = put_in_place_of(dir_, s.temp, s.name, s.check, s.error);
                if (error != 0)
                    s.error = system_text(error);
            } catch (const std::bad_alloc&) {
                // Its check or its reason found no memory: the file keeps
                // its old content, and the commit ends in std::bad_alloc.
                out_of_memory = true;
                ::unlinkat(dir_, s.temp.c_str(), 0);
                continue;
            }
            // The temporary name holds what stays out: the new content, or
            // what a swap took out of the name.
            if (!s.error.empty() || s.check)
                ::unlinkat(dir_, s.temp.c_str(), 0);
            if (s.error.empty())
                renamed = true;
        }
    };
    const std::size_t helpers = std::min<std::size_t>(RENAME_THREADS - 1, staged_.size() / FILES_PER_THREAD);
    std::vector<std::thread> threads;
    try {
        threads.reserve(helpers);
        for (std::size_t i = 0; i < helpers; ++i)
            threads.emplace_back(put_in_place);
    } catch (const std::exception&) {
        // No more threads, or no memory for them: fewer do the work.
    }
    put_in_place();
    for (std::thread& t : threads)
        t.join();
    // The renames themselves, once for all. A folder that cannot be synced
    // (some file systems refuse it) still holds every file whole.
    if (renamed)
        ::fsync(dir_);
    if (out_of_memory)
        throw std::bad_alloc();

    std::vector<std::string> out;
    out.reserve(staged_.size());
    for (Staged& s : staged_)
        out.push_back(std::move(s.error));
    staged_.clear();
    return out;
}

void FolderWriter::remove_leftovers()
{
    const int listing_fd = ::openat(dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing_fd < 0)
        return;
    DIR* listing = ::fdopendir(listing_fd);
    if (!listing) {
        ::close(listing_fd);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (!is_temp_name(entry->d_name))
            continue;
        struct stat st {};
        if (::fstatat(dir_, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dir_, entry->d_name, 0);
    }
    ::closedir(listing);
}

} // namespace tolvex
