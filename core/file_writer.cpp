// Writing the modified data files. Each file that gave entries is written
// once, from its document, with the entries' new values in place of the
// texts of their elements: first every file to a temporary file, then all
// of them made durable and put in place together. The documents themselves are never changed: an
// entry without a new value is written with its element text as read, also
// after an earlier save.

#include "core/file_writer.h"

#include "core/atomic_write.h"
#include "core/platform.h"
#include "core/source_file.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QString>
#include <QThread>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tolvex {

namespace {

// Entries of one source file, in list order.
template <typename Entry> struct Group {
    const Entry* first = nullptr;
    std::vector<const Entry*> entries;
};

// One group per distinct filepath, in the order of first occurrence.
template <typename Entry> std::vector<Group<Entry>> group_by_file(const std::vector<Entry>& list)
{
    std::vector<Group<Entry>> groups;
    std::unordered_map<std::string, std::size_t> index;
    for (const Entry& e : list) {
        auto [it, added] = index.try_emplace(e.filepath, groups.size());
        if (added)
            groups.push_back({&e, {}});
        groups[it->second].entries.push_back(&e);
    }
    return groups;
}

TextOverrides overrides_of(const Group<HullEntry>& group)
{
    TextOverrides out;
    out.reserve(group.entries.size());
    for (const HullEntry* e : group.entries)
        if (e->new_value && e->elem)
            out.emplace_back(e->elem, number_text(*e->new_value));
    return out;
}

// A new value whose element is absent is written nowhere.
TextOverrides overrides_of(const Group<ComponentEntry>& group)
{
    TextOverrides out;
    out.reserve(2 * group.entries.size());
    for (const ComponentEntry* e : group.entries) {
        if (e->x_new && e->x_elem)
            out.emplace_back(e->x_elem, number_text(*e->x_new));
        if (e->y_new && e->y_elem)
            out.emplace_back(e->y_elem, number_text(*e->y_new));
    }
    return out;
}

// Why `dst` could not be created: the nearest path on the way that exists
// tells whether a file stands in the way or the folder is not writable.
std::string folder_failure(const QString& dst)
{
    const QString shown = QDir::toNativeSeparators(dst);
    QFileInfo probe(QDir::cleanPath(QDir(dst).absolutePath()));
    while (!probe.exists() && !probe.isRoot()) {
        const QString parent = probe.absolutePath();
        if (parent == probe.absoluteFilePath())
            break;
        probe = QFileInfo(parent);
    }
    const QString blocker = QDir::toNativeSeparators(probe.absoluteFilePath());
    if (probe.exists() && !probe.isDir())
        return QStringLiteral("Cannot create the folder %1: %2 is a file.")
            .arg(shown, blocker)
            .toStdString();
    if (probe.exists() && !probe.isWritable())
        return QStringLiteral("Cannot create the folder %1: no permission to write in %2.")
            .arg(shown, blocker)
            .toStdString();
    return QStringLiteral("Cannot create the folder %1.").arg(shown).toStdString();
}

// What one run of save_files shares across its groups.
struct SaveRun {
    std::string folder;      // the target folder as given
    std::string folder_key;  // its resolved path as a key, with a separator at the end
    std::string_view line_end;
    const FileProgress* progress = nullptr;
    std::size_t total = 0;   // files to write
    std::size_t number = 0;  // files begun
    // Target paths (as keys) already taken by an earlier group.
    std::unordered_set<std::string> taken;
    // The source files of the entries, by the keys of their listed and real paths.
    std::unordered_map<std::string, SourceFile*> sources;
    FolderWriter* writer = nullptr;
    // Per group, in order: its file name, and why it is not written or,
    // when staged, the source file it replaces (if any).
    struct Outcome {
        std::string name;
        std::string error;
        bool staged = false;
        SourceFile* source = nullptr;
    };
    std::vector<Outcome> outcomes;
};

template <typename Entry> void add_sources(const std::vector<Group<Entry>>& groups, SaveRun& run)
{
    for (const Group<Entry>& group : groups) {
        if (SourceFile* source = group.first->source.get()) {
            run.sources.try_emplace(path_key(source->listed_path), source);
            run.sources.try_emplace(path_key(source->real_path), source);
        }
    }
}

// Writes one group's file to its temporary file, or says why not. A target
// name that an earlier group took is never written twice; a target that is
// a source file is replaced only while it is as the analysis (or this
// program's last save) left it. The name itself is replaced, whatever
// stands there: a link to a file elsewhere is not followed.
template <typename Entry> void stage_group(const Group<Entry>& group, SaveRun& run)
{
    SaveRun::Outcome& out = run.outcomes.emplace_back();
    out.name = base_name(group.first->filepath);
    if (*run.progress)
        (*run.progress)(++run.number, run.total, group.first->filepath);
    const std::string key = run.folder_key + path_key(out.name);
    if (!run.taken.insert(key).second) {
        out.error = "another source file has the same name";
        return;
    }
    if (!group.first->tree) {
        out.error = "The file has no document.";
        return;
    }
    const auto found = run.sources.find(key);
    out.source = found == run.sources.end() ? nullptr : found->second;
    if (out.source && file_stamp(run.folder + "/" + out.name) != out.source->stamp) {
        out.error = "changed on disk since the analysis; not replaced";
        return;
    }
    out.error = run.writer->stage(out.name, serialize_xml(*group.first->tree, overrides_of(group), run.line_end));
    out.staged = out.error.empty();
}

template <typename Entry> void stage_groups(const std::vector<Group<Entry>>& groups, SaveRun& run)
{
    for (const Group<Entry>& group : groups)
        stage_group(group, run);
}

// Puts the staged files in place and counts every group's result.
void finish(SaveRun& run, SaveResult& result)
{
    const std::vector<std::string> committed = run.writer->commit();
    std::size_t next = 0;
    for (SaveRun::Outcome& out : run.outcomes) {
        if (out.staged)
            out.error = committed[next++];
        if (!out.error.empty()) {
            result.failures.push_back(out.name + ": " + out.error);
            continue;
        }
        ++result.saved;
        // The program's own write is not a change from outside.
        if (out.source)
            out.source->stamp = file_stamp(run.folder + "/" + out.name);
    }
}

// Removes the lock file `path` when it names no process: one that a
// process was killed before it wrote its name into. Its system lock shows
// whether a process still holds it; then it stays.
bool remove_unnamed_lock(const QString& path)
{
    QLockFile unnamed(path);
    return QFileInfo::exists(path) && !unnamed.getLockInfo(nullptr, nullptr, nullptr)
        && unnamed.removeStaleLockFile();
}

// One save at a time in a folder: false when another save held the lock
// file `path` (taken into `lock`) for all of `wait`. A lock whose process
// has ended is taken over, also one without a name, and so is the lock that
// guards the removal of a lock. A folder where no lock file can be made (no
// permission, a read-only file system) is written without one, so that
// each file reports its own failure.
bool take_lock(QLockFile& lock, const QString& path, std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(wait);
    for (;;) {
        if (lock.tryLock(0) || lock.error() != QLockFile::LockFailedError)
            return true;
        const bool removed = remove_unnamed_lock(path);
        if (remove_unnamed_lock(path + QStringLiteral(".rmlock")) || removed)
            continue;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(100, deadline.remainingTime())));
    }
}

} // namespace

SaveResult save_files(const HullList& hulls, const ComponentList& comps, const std::string& dst,
                      const SaveOptions& options)
{
    SaveResult result;
    const QString folder = QString::fromStdString(dst);
    // A relative path is taken relative to the working folder.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        result.folder_failed = true;
        result.folder_error = folder.isEmpty() ? "No target folder given." : folder_failure(folder);
        return result;
    }
    const QString lock_path = QDir(folder).filePath(QString::fromLatin1(SAVE_LOCK_NAME));
    QLockFile lock(lock_path);
    if (!take_lock(lock, lock_path, options.lock_wait)) {
        result.busy = "Another save is writing into this folder; nothing was written.";
        return result;
    }
    FolderWriter writer(dst, lock.isLocked());
    writer.remove_leftovers();

    SaveRun run;
    run.folder = dst;
    run.folder_key = resolved_path(dst);
    if (run.folder_key.empty() || !is_path_separator(run.folder_key.back()))
        run.folder_key += PREFERRED_SEPARATOR;
    run.folder_key = path_key(run.folder_key);
    run.line_end = options.line_end;
    run.progress = &options.progress;
    run.writer = &writer;
    const auto hull_groups = group_by_file(hulls);
    const auto comp_groups = group_by_file(comps);
    run.total = hull_groups.size() + comp_groups.size();
    run.outcomes.reserve(run.total);
    add_sources(hull_groups, run);
    add_sources(comp_groups, run);
    stage_groups(hull_groups, run);
    stage_groups(comp_groups, run);
    finish(run, result);
    return result;
}

SaveResult save_files(const HullList& hulls, const ComponentList& comps, const std::string& dst,
                      std::string_view line_end, const FileProgress& progress)
{
    SaveOptions options;
    options.line_end = line_end;
    options.progress = progress;
    return save_files(hulls, comps, dst, options);
}

bool target_is_source_folder(const HullList& hulls, const ComponentList& comps, std::string_view src,
                             std::string_view dst)
{
    if (same_folder(src, dst))
        return true;
    const std::string target(dst);
    if (!QFileInfo(QString::fromStdString(target)).isDir())
        return false;
    const std::string key = path_key(resolved_path(target));
    const SourceFile* last = nullptr;
    auto holds = [&](const SourceFile* source) {
        if (!source || source == last)
            return false;
        last = source;
        return path_key(folder_of(source->listed_path)) == key;
    };
    for (const HullEntry& e : hulls)
        if (holds(e.source.get()))
            return true;
    for (const ComponentEntry& e : comps)
        if (holds(e.source.get()))
            return true;
    return false;
}

} // namespace tolvex
