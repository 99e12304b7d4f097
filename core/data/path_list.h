#pragma once
// The paths of files in one folder, kept as the folder once and each file's
// name after it: a folder may hold thousands of files, and a path of its own
// for each would take more memory than the file's entries.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

class PathList {
public:
    // A list of whole paths.
    PathList() = default;
    // `folder` is what every path starts with, its separator included.
    explicit PathList(std::string folder) : folder_(std::move(folder)) {}

    // Adds the path `folder + name`.
    void add(std::string_view name);

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    const std::string& folder() const { return folder_; }
    // The part of path i after the folder.
    std::string_view name(std::size_t i) const;
    // Path i, made when asked for.
    std::string operator[](std::size_t i) const { return folder_ + std::string(name(i)); }
    std::vector<std::string> paths() const;

    // Orders the paths by their bytes, which for UTF-8 is code point order.
    void sort();

private:
    std::string folder_;
    std::string names_;               // every name, one after the other
    std::vector<std::size_t> ends_;   // where each ends in names_
};

} // namespace tolvex
