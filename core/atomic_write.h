#pragma once
// Replacing whole files atomically, for the data files and the settings
// file: after a crash every file holds either its whole old or its whole new
// content. POSIX systems: core/atomic_write.cpp; Windows:
// core/atomic_write_windows.cpp.

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// Replaces files of one folder, many at a time. Each file's new content is
// first written in full to a temporary file of the folder (a short name of
// its own, so every name the file system takes can be replaced); `commit`
// then makes all of them durable with one sync of the file system, puts
// each in place of its file with a rename and syncs the folder once. The
// rename replaces what stands under the name: a link is replaced by the new
// file, and the file it points to stays as it was.
class FolderWriter {
public:
    // `folder` must exist. `locked`: the caller holds the folder's save
    // lock, so temporary files of this kind that are found there are
    // leftovers of a writer that was killed (see `remove_leftovers`).
    explicit FolderWriter(const std::string& folder, bool locked = false);
    ~FolderWriter();  // removes the temporary files of files not committed
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    // Writes the new content of the file `name` (a name in the folder) to a
    // temporary file. Empty on success, else the system's description of
    // the failure ("A folder of that name is in the way." for a folder,
    // "Existing file {path} is not writable" for a read-only file); the
    // file then stays as it was and nothing of this call is left.
    std::string stage(const std::string& name, std::string_view text);

    // For every file staged, in staging order: empty when it now holds its
    // new content, else why it still holds its old one.
    std::vector<std::string> commit();

    // Removes the temporary files that a killed writer of a locked folder
    // left; only for a writer made with `locked`.
    void remove_leftovers();

private:
    struct Staged {
        std::string name;
        std::string temp;
        std::string error;
    };
    std::string temp_prefix() const;

    std::string folder_;
    int dir_ = -1;  // the open folder (on Windows 0 once the folder was found)
    bool locked_ = false;
    std::string open_error_;
    std::vector<Staged> staged_;
    bool committed_ = false;
};

// Writes `text` to `path` atomically, the same way; a link at `path` is
// followed, so the file it points to gets the text. Empty on success, else
// the system's description of the failure ("A folder of that name is in
// the way." when `path` is a folder); an old file then stays as it was.
std::string write_atomically(const QString& path, std::string_view text);

} // namespace tolvex
