#pragma once
// How deeply the general entities of a document type declaration nest their
// references. Expanding a reference to an entity whose text refers to
// another entity, whose text refers to a third, and so on, takes one level
// per entity; the reader refuses a document whose entities nest deeper than
// MAX_DEPTH, before any of them is expanded, so that what such a document
// does never depends on how the XML library handles deep expansion.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvex {

class EntityNesting {
public:
    static constexpr int MAX_DEPTH = 64;

    // Records one general entity with its replacement text (character
    // references already replaced, entity references as written). False
    // when an entity now nests references deeper than MAX_DEPTH: this one,
    // or one declared before that refers to it. An entity that refers to
    // itself, directly or through others, nests without end. A name
    // declared again keeps its first text, as in XML.
    bool declare(std::string_view name, std::string_view text);

private:
    struct Entity {
        int depth = 0;  // 0 until declared, then 1 + the depth of the deepest entity it refers to
        std::vector<std::uint32_t> users;  // the declared entities whose text refers to this one
    };

    std::uint32_t id_of(std::string_view name);

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids_;
    std::vector<Entity> entities_;
};

} // namespace tolvex
