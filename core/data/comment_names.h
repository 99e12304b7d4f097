#pragma once
// Index of comment names in a component definition file: one linear pass over
// the raw text finds, for every id, the first "<ComponentId>id</ComponentId>"
// that is followed by a matching comment.

#include "core/model/numbers.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace tolvex {

// The comment name that follows "<ComponentId>{cid}</ComponentId>" first in
// the raw file text, trimmed; empty when there is none.
std::string comment_name(std::string_view raw, Whole cid);

class CommentNameIndex {
public:
    explicit CommentNameIndex(std::string_view raw);
    // Same result as comment_name(raw, cid).
    std::string lookup(Whole cid) const;

private:
    std::unordered_map<Whole, std::string> names_;
};

} // namespace tolvex
