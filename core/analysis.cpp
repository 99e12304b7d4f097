#include "core/analysis.h"

#include "core/numbers.h"
#include "core/source_file.h"

#include <algorithm>
#include <iterator>

namespace tolvex {

namespace {

constexpr std::string_view HULL_PREFIX = "ShipHulls";
constexpr std::string_view COMP_PREFIX = "ComponentDefinitions";
constexpr std::string_view XML_SUFFIX = ".xml";

// "{prefix}*.xml", letter case counting; the star may stand for nothing.
bool name_matches(std::string_view name, std::string_view prefix)
{
    return name.size() >= prefix.size() + XML_SUFFIX.size() && name.substr(0, prefix.size()) == prefix
        && name.substr(name.size() - XML_SUFFIX.size()) == XML_SUFFIX;
}

bool ends_with_separator(std::string_view folder)
{
    if (folder.empty())
        return false;
#ifdef Q_OS_WIN
    return folder.back() == '/' || folder.back() == '\\';
#else
    return folder.back() == '/';
#endif
}

// `files`: how many files the list gathers; room for as many entries in
// each as the first gave is made once, so that entries are moved only once.
template <typename List>
void append_moved(List& to, List&& from, std::size_t files)
{
    if (to.empty()) {
        to = std::move(from);
        to.reserve(to.size() * files);
        return;
    }
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace

std::optional<DataFiles> find_data_files(std::string_view src_path, std::string* reason)
{
    if (reason)
        reason->clear();
    const std::string folder(trim(src_path));
    if (folder.empty())
        return std::nullopt;
    if (!is_folder(folder))
        return std::nullopt;
    // Names are listed by their bytes: a name that is not UTF-8 text is read
    // and written under its own name. Every kind of entry counts: a
    // subfolder or a dangling link with a matching name is listed like a
    // file (and later gives no entries).
    std::string why;
    const std::optional<std::vector<std::string>> names = folder_entry_names(folder, why);
    if (!names) {
        if (reason)
            *reason = folder + ": " + why;
        return std::nullopt;
    }

    const std::string base = ends_with_separator(folder) ? folder : folder + '/';
    DataFiles files;
    for (const std::string& name : *names) {
        if (name_matches(name, HULL_PREFIX))
            files.hull_files.push_back(base + name);
        else if (name_matches(name, COMP_PREFIX))
            files.comp_files.push_back(base + name);
    }
    // Byte order of UTF-8 text is code point order.
    std::sort(files.hull_files.begin(), files.hull_files.end());
    std::sort(files.comp_files.begin(), files.comp_files.end());
    return files;
}

AnalysisResult read_data_files(const DataFiles& files, const ReadProgress& progress)
{
    AnalysisResult result;
    result.hull_file_count = files.hull_files.size();
    result.comp_file_count = files.comp_files.size();
    const std::size_t total = result.hull_file_count + result.comp_file_count;
    std::size_t number = 0;
    std::string problem;
    const auto before = [&](const std::string& path) {
        if (progress)
            progress(++number, total, path);
    };
    const auto after = [&](const std::string& path) {
        if (!problem.empty())
            result.problems.push_back(base_name(path) + ": " + problem);
    };
    XmlBufferParser parser;  // one buffer for every file
    for (const std::string& path : files.hull_files) {
        before(path);
        append_moved(result.hulls, parse_shiphull_file(path, &problem, &parser), files.hull_files.size());
        after(path);
    }
    for (const std::string& path : files.comp_files) {
        before(path);
        append_moved(result.comps, parse_componentdef_file(path, &problem, &parser), files.comp_files.size());
        after(path);
    }
    return result;
}

std::string analysis_status(const AnalysisResult& result)
{
    return "Analysis: " + std::to_string(result.hull_file_count) + " ShipHull files ("
        + std::to_string(result.hulls.size()) + " entries)  ·  " + std::to_string(result.comp_file_count)
        + " ComponentDef files (" + std::to_string(result.comps.size()) + " entries)";
}

} // namespace tolvex
