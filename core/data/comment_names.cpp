// Comment names of components: the comment that directly follows a
// component's id element in the raw text of its file, as in
//
//     <ComponentId>13</ComponentId>
//     <!-- Ion Cannon -->
//
// A place matches when these follow one another with nothing else between
// them: "<ComponentId>", white space, the id as the tool writes whole numbers
// (no "+", no leading zeros), white space, "</ComponentId>", white space,
// "<!--", one or more characters none of which is ">", "-->". The name is the
// text inside the comment, trimmed. A comment that holds ">" does not match,
// so a later place with the same id can still give the name; the first place
// that matches wins, even when its name trims to nothing.

#include "core/data/comment_names.h"
#include "core/model/entries.h"

#include <charconv>
#include <optional>

namespace tolvex {

namespace {

constexpr std::string_view OPEN_TAG = "<ComponentId>";
constexpr std::string_view CLOSE_TAG = "</ComponentId>";
constexpr std::string_view COMMENT_OPEN = "<!--";

// The white space of regular-expression searches: blank, tab, LF, VT, FF, CR.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t skip_space(std::string_view s, std::size_t i)
{
    while (i < s.size() && is_space(s[i]))
        ++i;
    return i;
}

// An id written exactly as number text writes it: "0", or digits without a
// leading zero, with "-" in front for a negative value. Nothing for any other
// form and for values beyond 64 bits.
std::optional<Whole> canonical_id(std::string_view t)
{
    std::string_view digits = t;
    if (!digits.empty() && digits.front() == '-')
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    if (digits.front() == '0' && (digits.size() > 1 || digits.size() != t.size()))
        return std::nullopt;  // leading zero, or "-0"
    Whole v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return v;
}

struct Place {
    Whole id;
    std::string_view name;  // the comment's text, untrimmed
};

// The match of one place that starts at `pos` (where "<ComponentId>" stands).
std::optional<Place> match_at(std::string_view raw, std::size_t pos)
{
    std::size_t i = skip_space(raw, pos + OPEN_TAG.size());
    // The id runs up to the next white space or "<".
    std::size_t id_end = i;
    while (id_end < raw.size() && !is_space(raw[id_end]) && raw[id_end] != '<')
        ++id_end;
    std::optional<Whole> id = canonical_id(raw.substr(i, id_end - i));
    if (!id)
        return std::nullopt;
    i = skip_space(raw, id_end);
    if (raw.substr(i, CLOSE_TAG.size()) != CLOSE_TAG)
        return std::nullopt;
    i = skip_space(raw, i + CLOSE_TAG.size());
    if (raw.substr(i, COMMENT_OPEN.size()) != COMMENT_OPEN)
        return std::nullopt;
    std::size_t start = i + COMMENT_OPEN.size();
    // The name cannot reach past the first ">", so the comment must end there.
    std::size_t gt = raw.find('>', start);
    if (gt == std::string_view::npos || gt < start + 3 || raw.substr(gt - 2, 2) != "--")
        return std::nullopt;
    return Place{*id, raw.substr(start, gt - 2 - start)};
}

// Calls f(place) for every matching place in text order; stops when f returns true.
template <typename F> void for_each_place(std::string_view raw, F f)
{
    for (std::size_t pos = raw.find(OPEN_TAG); pos != std::string_view::npos;
         pos = raw.find(OPEN_TAG, pos + 1)) {
        if (auto place = match_at(raw, pos); place && f(*place))
            return;
    }
}

} // namespace

CommentNameIndex::CommentNameIndex(std::string_view raw)
{
    for_each_place(raw, [this](const Place& p) {
        names_.try_emplace(p.id, std::string(trim(p.name)));
        return false;
    });
}

std::string CommentNameIndex::lookup(Whole cid) const
{
    auto it = names_.find(cid);
    return it == names_.end() ? std::string() : it->second;
}

std::string comment_name(std::string_view raw, Whole cid)
{
    std::string name;
    for_each_place(raw, [&](const Place& p) {
        if (p.id != cid)
            return false;
        name = std::string(trim(p.name));
        return true;
    });
    return name;
}

} // namespace tolvex
