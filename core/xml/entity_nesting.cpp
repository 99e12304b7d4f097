#include "core/xml/entity_nesting.h"

#include <algorithm>

namespace tolvex {

namespace {

// Calls `take` with the name of every entity reference ("&name;") in an
// entity's replacement text; character references ("&#...;") are no entity
// references, and an "&" that does not begin a reference is passed over.
template <typename Take>
void for_each_reference(std::string_view text, Take take)
{
    for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
        const std::size_t end = text.find_first_of(";&<>\"' \t\r\n%", at + 1);
        if (end == std::string_view::npos) return;
        if (text[end] != ';' || end == at + 1 || text[at + 1] == '#') continue;
        take(text.substr(at + 1, end - at - 1));
    }
}

} // namespace

std::uint32_t EntityNesting::id_of(std::string_view name)
{
    const auto it = ids_.find(name);
    if (it != ids_.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(entities_.size());
    entities_.emplace_back();
    ids_.emplace(std::string(name), id);
    return id;
}

bool EntityNesting::declare(std::string_view name, std::string_view text)
{
    const std::uint32_t self = id_of(name);
    if (entities_[self].depth > 0) return true;
    entities_[self].depth = 1;
    int depth = 1;
    for_each_reference(text, [&](std::string_view ref) {
        const std::uint32_t used = id_of(ref);
        std::vector<std::uint32_t>& users = entities_[used].users;
        if (users.empty() || users.back() != self) users.push_back(self);
        if (entities_[used].depth > 0) depth = std::max(depth, entities_[used].depth + 1);
    });
    entities_[self].depth = depth;
    if (depth > MAX_DEPTH) return false;

    // The entities that refer to this one, directly or through others, may
    // now nest deeper. Each depth only grows, and stops beyond MAX_DEPTH,
    // so every entity is visited at most MAX_DEPTH + 1 times.
    std::vector<std::uint32_t> todo{self};
    while (!todo.empty()) {
        const std::uint32_t e = todo.back();
        todo.pop_back();
        const int user_depth = entities_[e].depth + 1;
        for (const std::uint32_t user : entities_[e].users) {
            if (entities_[user].depth >= user_depth) continue;
            entities_[user].depth = user_depth;
            if (user_depth > MAX_DEPTH) return false;
            todo.push_back(user);
        }
    }
    return true;
}

} // namespace tolvex
