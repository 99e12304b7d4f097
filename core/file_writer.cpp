// Writing the modified data files. Each file that gave entries is written
// once, from its document, with the entries' new values in place of the
// texts of their elements. The documents themselves are never changed: an
// entry without a new value is written with its element text as read, also
// after an earlier save.

#include "core/file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <unordered_map>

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

// Writes `text` to `path` atomically: into a temporary file in the same
// folder that then replaces the old file. Empty on success, else the reason.
std::string write_atomically(const QString& path, const std::string& text)
{
    if (QFileInfo(path).isDir())
        return "A folder of that name is in the way.";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    const qint64 size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) {
        std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        return reason.empty() ? "The file could not be written." : reason;
    }
    if (!file.commit()) {
        const std::string reason = file.errorString().toStdString();
        return reason.empty() ? "The file could not be written." : reason;
    }
    return {};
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

template <typename Entry>
void save_groups(const std::vector<Entry>& list, const QDir& dir, std::string_view line_end,
                 SaveResult& result)
{
    for (const Group<Entry>& group : group_by_file(list)) {
        const std::string name = base_name(group.first->filepath);
        std::string error;
        if (!group.first->tree) {
            error = "The file has no document.";
        } else {
            const std::string text = serialize_xml(*group.first->tree, overrides_of(group), line_end);
            error = write_atomically(dir.filePath(QString::fromStdString(name)), text);
        }
        if (error.empty())
            ++result.saved;
        else
            result.failures.push_back(name + ": " + error);
    }
}

} // namespace

SaveResult save_files(const HullList& hulls, const ComponentList& comps, const std::string& dst,
                      std::string_view line_end)
{
    SaveResult result;
    const QString folder = QString::fromStdString(dst);
    // A relative path is taken relative to the working folder.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        result.folder_failed = true;
        result.folder_error = folder.isEmpty() ? "No target folder given." : folder_failure(folder);
        return result;
    }
    const QDir dir(folder);
    save_groups(hulls, dir, line_end, result);
    save_groups(comps, dir, line_end, result);
    return result;
}

} // namespace tolvex
