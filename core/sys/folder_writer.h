#pragma once
// Replacing whole files atomically, for the data files and the settings
// file: after a crash every file holds either its whole old or its whole new
// content. POSIX systems: core/sys/folder_writer_posix.cpp; Windows:
// core/sys/folder_writer_windows.cpp; alike on both: core/sys/folder_writer.cpp.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// Replaces files of one folder, many at a time, while it holds the folder's
// save lock. Each file's new content is first written in full to a
// temporary file of the folder (a short name of its own, so every name the
// file system takes can be replaced); `commit` then makes all of them
// durable with one sync of the file system, puts each in place of its file
// with a rename and syncs the folder once. The rename replaces what stands
// under the name: a link is replaced by the new file, and the file it
// points to stays as it was.
//
// The save lock keeps a second writer, of this process or another, out of
// the folder. On POSIX systems it is a lock on the open folder itself, so
// it needs no name in the folder; on Windows it is a lock on the file
// SAVE_LOCK_NAME of the folder, which the writer removes when it releases
// the lock (one that a killed writer left is taken and removed by the next).
// The system releases it when the writer is destroyed (also by an
// exception) and when the process ends, however it ends.
class FolderWriter {
public:
    // `folder` must exist.
    explicit FolderWriter(const std::string& folder);
    ~FolderWriter();  // removes the temporary files of files not committed, releases the lock
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    enum class LockResult {
        Taken,   // this writer holds the folder
        Busy,    // another writer held it for all of the wait
        Failed,  // it cannot be locked: `lock_error()` says why
    };
    // Takes the folder's save lock, waiting up to `wait` for another writer
    // to release it, and removes the temporary files that writers which
    // were killed left in the folder. Nothing is staged without the lock.
    LockResult lock(std::chrono::milliseconds wait);
    const std::string& lock_error() const { return lock_error_; }

    // Whether a staged file may take the place of what stands under its
    // name: asked with the name (in the folder) under which that stands at
    // the moment, and the name under which the new content stands. Empty to
    // go on, else why the file keeps its old content (which `commit` then
    // gives for it). Asked just before the file is put in place and, where
    // the system can swap two names at once (Linux), once more right after
    // the swap about what it took out of the name; when that was changed in
    // the meantime, it is put back.
    using ReplaceCheck = std::function<std::string(const std::string& current, const std::string& copy)>;

    // Writes the new content of the file `name` (a name in the folder) to a
    // temporary file. Empty on success, else the system's description of
    // the failure ("A folder of that name is in the way." for a folder,
    // "Existing file {path} is not writable" for a read-only file); the
    // file then stays as it was and nothing of this call is left.
    std::string stage(const std::string& name, std::string_view text, ReplaceCheck check = {});

    // For every file staged, in staging order: empty when it now holds its
    // new content, else why it still holds its old one. The checks of the
    // files may run on several threads at once. Memory that runs out for a
    // file leaves it with its old content; the others are put in place and
    // the commit then throws std::bad_alloc.
    std::vector<std::string> commit();

private:
    struct Staged {
        std::string name;
        std::string temp;
        ReplaceCheck check;
        std::string error;
    };
    // The system's part (folder_writer_posix.cpp, folder_writer_windows.cpp).
    // One try at the lock of a folder that was opened: Busy while another
    // writer holds it.
    LockResult try_lock();
    void remove_leftovers();
    // `stage` once the folder is locked.
    std::string stage_locked(const std::string& name, std::string_view text, ReplaceCheck check);

    std::string folder_;
    std::string open_error_;  // why the folder could not be opened; empty when it was
#ifdef _WIN32
    void* lock_file_ = nullptr;  // the open lock file while this writer holds the lock
#else
    int dir_ = -1;  // the open folder, whose lock is the save lock
#endif
    bool locked_ = false;
    std::string lock_error_;
    std::vector<Staged> staged_;
    bool committed_ = false;
};

// The name of the lock file that a save holds in its folder on Windows
// while it writes there. It is no data file name, so an analysis of that
// folder never reads it.
inline constexpr const char* SAVE_LOCK_NAME = ".tolvex-save.lock";

// Writes `text` to the file `path` (the bytes of its name) atomically, the
// same way and under the same lock; a link at `path` is followed, so the
// file it points to gets the text. Empty on success, else the system's
// description of the failure ("A folder of that name is in the way." when
// `path` is a folder); an old file then stays as it was.
std::string write_atomically(const std::string& path, std::string_view text,
                             std::chrono::milliseconds lock_wait = std::chrono::milliseconds(3000));

} // namespace tolvex
