// Writing the modified data files. Each file that gave entries is written
// once, from its document, with the entries' new values in place of the
// texts of their elements: first every file to a temporary file, then all
// of them made durable and put in place together. The documents themselves are never changed: an
// entry without a new value is written with its element text as read, also
// after an earlier save.

#include "core/data/file_writer.h"

#include "core/sys/platform.h"
#include "core/sys/shown_text.h"
#include "core/sys/source_file.h"

#include <QString>

#include <filesystem>
#include <new>
#include <system_error>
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
        auto [it, added] = index.try_emplace(e.filepath(), groups.size());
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

// Why `dst` could not be created (`error`): the nearest path on the way
// that exists tells whether a file stands in the way or the folder is not
// writable.
std::string folder_failure(const std::string& dst, const std::error_code& error)
{
    namespace fs = std::filesystem;
    const QString shown = QString::fromStdString(shown_path(dst));
    std::error_code ec;
    fs::path probe = fs::absolute(to_fs_path(dst), ec).lexically_normal();
    while (!fs::exists(fs::symlink_status(probe, ec)) && probe.has_relative_path())
        probe = probe.parent_path();
    const QString blocker = QString::fromStdString(shown_path(from_fs_path(probe)));
    if (fs::exists(probe, ec) && !fs::is_directory(probe, ec))
        return QStringLiteral("Cannot create the folder %1: %2 is a file.").arg(shown, blocker).toStdString();
    if (error == std::errc::permission_denied || error == std::errc::read_only_file_system)
        return QStringLiteral("Cannot create the folder %1: no permission to write in %2.")
            .arg(shown, blocker)
            .toStdString();
    return QStringLiteral("Cannot create the folder %1: %2")
        .arg(shown, QString::fromStdString(error.message()))
        .toStdString();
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
    bool committing = false;  // the staged files are being put in place
    // Per group, in order: its file name and source file path, and why it
    // is not written or, when staged, the source file it replaces (if any)
    // with the stamp that its copy will have there.
    struct Outcome {
        std::string name;
        std::string filepath;
        std::string error;
        bool staged = false;
        SourceFile* source = nullptr;
        FileStamp written_stamp;
    };
    std::vector<Outcome> outcomes;
};

constexpr const char* CHANGED_ON_DISK = "changed on disk since the analysis; not replaced";

template <typename Entry> void add_sources(const std::vector<Group<Entry>>& groups, SaveRun& run)
{
    for (const Group<Entry>& group : groups) {
        if (SourceFile* source = group.first->source()) {
            run.sources.try_emplace(path_key(source->listed_path), source);
            run.sources.try_emplace(path_key(source->real_path()), source);
        }
    }
}

// Writes one group's file to its temporary file, or says why not. A target
// name that an earlier group took is never written twice; a target that is
// a source file is replaced only while it is as the analysis (or this
// program's last save) left it: it is looked at before its copy is written
// and again just before the copy takes its place. The name itself is
// replaced, whatever stands there: a link to a file elsewhere is not
// followed.
template <typename Entry> void stage_group(const Group<Entry>& group, SaveRun& run)
{
    SaveRun::Outcome& out = run.outcomes.emplace_back();
    out.name = base_name(group.first->filepath());
    out.filepath = group.first->filepath();
    if (*run.progress)
        (*run.progress)(++run.number, run.total, group.first->filepath());
    const std::string key = run.folder_key + path_key(out.name);
    if (!run.taken.insert(key).second) {
        out.error = "another source file has the same name";
        return;
    }
    if (!group.first->tree()) {
        out.error = "The file has no document.";
        return;
    }
    const auto found = run.sources.find(key);
    out.source = found == run.sources.end() ? nullptr : found->second;
    FolderWriter::ReplaceCheck check;
    if (out.source) {
        if (file_stamp(run.folder + "/" + out.name) != out.source->stamp) {
            out.error = CHANGED_ON_DISK;
            return;
        }
        // The copy's own stamp, taken before it is in place, so that an edit
        // made just after the save is not taken for the save's own; then the
        // last look at the file it replaces.
        check = [&out, folder = run.folder](const std::string& current, const std::string& copy) -> std::string {
            if (!out.written_stamp.exists)
                out.written_stamp = file_stamp(folder + "/" + copy);
            return file_stamp(folder + "/" + current) == out.source->stamp ? std::string() : CHANGED_ON_DISK;
        };
    }
    out.error = run.writer->stage(out.name, serialize_xml(*group.first->tree(), overrides_of(group), run.line_end),
                                  std::move(check));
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
    run.committing = true;
    const std::vector<std::string> committed = run.writer->commit();
    std::size_t next = 0;
    for (SaveRun::Outcome& out : run.outcomes) {
        if (out.staged)
            out.error = committed[next++];
        if (!out.error.empty()) {
            result.failures.push_back(shown_text(out.name) + ": " + out.error);
            continue;
        }
        ++result.saved;
        result.written.push_back(std::move(out.filepath));
        // The program's own write is not a change from outside.
        if (out.source)
            out.source->stamp = out.written_stamp;
    }
}

} // namespace

SaveResult save_files(const HullList& hulls, const ComponentList& comps, const std::string& dst,
                      const SaveOptions& options)
{
    SaveResult result;
    // A relative path is taken relative to the working folder.
    if (dst.empty()) {
        result.folder_failed = true;
        result.folder_error = "No target folder given.";
        return result;
    }
    std::error_code error;
    std::filesystem::create_directories(to_fs_path(dst), error);
    if (!is_folder(dst)) {
        result.folder_failed = true;
        result.folder_error = folder_failure(dst, error);
        return result;
    }
    FolderWriter writer(dst);
    switch (writer.lock(options.lock_wait)) {
    case FolderWriter::LockResult::Taken:
        break;
    case FolderWriter::LockResult::Busy:
        result.busy = "Another save is writing into this folder; nothing was written.";
        return result;
    case FolderWriter::LockResult::Failed:
        result.busy = "The target folder cannot be locked, so nothing was written: " + writer.lock_error();
        return result;
    }

    SaveRun run;
    // Memory that runs out stops the save: the writer then removes the
    // temporary files of the files not yet in place and releases the lock.
    try {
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
    } catch (const std::bad_alloc&) {
        SaveResult stopped;
        stopped.stopped = run.committing ? SAVE_STOPPED_WHILE_COMMITTING : SAVE_STOPPED;
        return stopped;
    }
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
    if (!is_folder(target))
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
        if (holds(e.source()))
            return true;
    for (const ComponentEntry& e : comps)
        if (holds(e.source()))
            return true;
    return false;
}

} // namespace tolvex
