// The parts of the folder writer (core/sys/folder_writer.h) that are alike on
// every system: the wait for the folder's lock, the start of a stage, the
// error texts and the temporary names, and the write of one file.

#include "core/sys/folder_writer.h"
#include "core/sys/folder_writer_parts.h"

#include "core/sys/platform.h"

#include <QString>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>

namespace tolvex {

namespace {

// How often a writer that waits for the folder's lock tries again.
constexpr std::chrono::milliseconds LOCK_POLL{50};

} // namespace

std::string system_text(int error)
{
    return std::generic_category().message(error);
}

std::string not_writable_text(const std::string& shown)
{
    return QStringLiteral("Existing file %1 is not writable").arg(QString::fromStdString(shown)).toStdString();
}

FolderWriter::LockResult FolderWriter::lock(std::chrono::milliseconds wait)
{
    if (locked_)
        return LockResult::Taken;
    if (!open_error_.empty()) {
        lock_error_ = open_error_;
        return LockResult::Failed;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const LockResult result = try_lock();
        if (result == LockResult::Failed)
            return result;
        if (result == LockResult::Taken)
            break;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return LockResult::Busy;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, LOCK_POLL));
    }
    locked_ = true;
    remove_leftovers();
    return LockResult::Taken;
}

std::string FolderWriter::stage(const std::string& name, std::string_view text, ReplaceCheck check)
{
    if (!locked_)
        return lock_error_.empty() ? std::string("The folder is not locked.") : lock_error_;
    return stage_locked(name, text, std::move(check));
}

std::string write_atomically(const std::string& path, std::string_view text, std::chrono::milliseconds lock_wait)
{
    namespace fs = std::filesystem;
    fs::path target = to_fs_path(path);
    std::error_code ec;
    if (fs::is_directory(target, ec))
        return FOLDER_IN_THE_WAY;
    // A link is followed, as to a settings file kept elsewhere.
    if (fs::is_symlink(target, ec)) {
        const fs::path real = fs::weakly_canonical(target, ec);
        if (!ec)
            target = real;
    }
    const fs::path folder = target.parent_path();
    FolderWriter writer(folder.empty() ? std::string(".") : from_fs_path(folder));
    switch (writer.lock(lock_wait)) {
    case FolderWriter::LockResult::Taken:
        break;
    case FolderWriter::LockResult::Busy:
        return FOLDER_BUSY;
    case FolderWriter::LockResult::Failed:
        return writer.lock_error();
    }
    if (std::string error = writer.stage(from_fs_path(target.filename()), text); !error.empty())
        return error;
    std::vector<std::string> result = writer.commit();
    return result.empty() ? std::string("The file could not be written.") : std::move(result.front());
}

} // namespace tolvex
