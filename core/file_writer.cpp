// Writing the modified data files. Each file that gave entries is written
// once, from its document, with the entries' new values in place of the
// texts of their elements. The documents themselves are never changed: an
// entry without a new value is written with its element text as read, also
// after an earlier save.

#include "core/file_writer.h"

#include "core/atomic_write.h"
#include "core/source_file.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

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
    QDir dir;
    std::string_view line_end;
    const FileProgress* progress = nullptr;
    std::size_t number = 0;  // files begun
    std::size_t total = 0;   // files to write
    // Resolved target paths (as keys) already taken by an earlier group.
    std::unordered_set<std::string> taken;
    // The source files of the entries, by the keys of their listed and real paths.
    std::unordered_map<std::string, SourceFile*> sources;
    SaveResult result;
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

// Writes one group's file, or says why not. A target that an earlier group
// took is never written twice; a target that is a source file is replaced
// only while it is as the analysis (or this program's last save) left it.
template <typename Entry> std::string save_group(const Group<Entry>& group, const std::string& name, SaveRun& run)
{
    const QString target = run.dir.filePath(QString::fromStdString(name));
    const std::string key = path_key(resolved_path(target.toStdString()));
    if (!run.taken.insert(key).second)
        return "another source file has the same name";
    if (!group.first->tree)
        return "The file has no document.";
    const auto found = run.sources.find(key);
    SourceFile* source = found == run.sources.end() ? nullptr : found->second;
    if (source && file_stamp(target.toStdString()) != source->stamp)
        return "changed on disk since the analysis; not replaced";

    const std::string text = serialize_xml(*group.first->tree, overrides_of(group), run.line_end);
    std::string error = write_atomically(target, text);
    // The program's own write is not a change from outside.
    if (error.empty() && source)
        source->stamp = file_stamp(target.toStdString());
    return error;
}

template <typename Entry> void save_groups(const std::vector<Group<Entry>>& groups, SaveRun& run)
{
    for (const Group<Entry>& group : groups) {
        if (*run.progress)
            (*run.progress)(++run.number, run.total, group.first->filepath);
        const std::string name = base_name(group.first->filepath);
        const std::string error = save_group(group, name, run);
        if (error.empty())
            ++run.result.saved;
        else
            run.result.failures.push_back(name + ": " + error);
    }
}

} // namespace

SaveResult save_files(const HullList& hulls, const ComponentList& comps, const std::string& dst,
                      std::string_view line_end, const FileProgress& progress)
{
    SaveRun run;
    const QString folder = QString::fromStdString(dst);
    // A relative path is taken relative to the working folder.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        run.result.folder_failed = true;
        run.result.folder_error = folder.isEmpty() ? "No target folder given." : folder_failure(folder);
        return run.result;
    }
    run.dir = QDir(folder);
    run.line_end = line_end;
    run.progress = &progress;
    const auto hull_groups = group_by_file(hulls);
    const auto comp_groups = group_by_file(comps);
    run.total = hull_groups.size() + comp_groups.size();
    add_sources(hull_groups, run);
    add_sources(comp_groups, run);
    save_groups(hull_groups, run);
    save_groups(comp_groups, run);
    return run.result;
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
