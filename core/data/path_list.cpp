/*
 * Keeps all names packed in one string; each name is sliced out between the previous name's end
 * and its own.
 */
#include "core/data/path_list.h"

#include <algorithm>
#include <numeric>

namespace tolvex {

void PathList::add(std::string_view name)
{
    // The end goes in first, so if appending runs out of memory, popping it leaves both members as
    // they were.
    ends_.push_back(names_.size() + name.size());
    try {
        names_ += name;
    } catch (...) {
        ends_.pop_back();  // nothing added when memory runs out
        throw;
    }
}

std::string_view PathList::name(std::size_t i) const
{
    // With names "ab" and "cde", ends_ is {2, 5}, so name(1) slices 3 bytes from offset 2.
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(names_).substr(start, ends_[i] - start);
}

std::vector<std::string> PathList::paths() const
{
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        out.push_back((*this)[i]);
    return out;
}

void PathList::sort()
{
    std::vector<std::size_t> order(size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts indexes rather than names, then rebuilds the packed string and its ends in that order.
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return name(a) < name(b); });
    std::string names;
    names.reserve(names_.size());
    std::vector<std::size_t> ends;
    ends.reserve(ends_.size());
    for (const std::size_t i : order) {
        names += name(i);
        ends.push_back(names.size());
    }
    names_ = std::move(names);
    ends_ = std::move(ends);
}

} // namespace tolvex
