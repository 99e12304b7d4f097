// Comment names: the one-pass index gives, for every id the text mentions,
// exactly what the single-id rule gives.

#include "fuzz_check.h"

#include "core/data/comment_names.h"
#include "core/model/entries.h"

#include <set>
#include <string>
#include <string_view>

using namespace tolvex;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const CommentNameIndex index(raw);

    // Every id written after an opening id tag, plus two that are not there.
    std::set<Whole> ids = {-1, 0};
    constexpr std::string_view open = "<ComponentId>";
    for (std::size_t at = raw.find(open); at != std::string_view::npos;
         at = raw.find(open, at + 1)) {
        std::size_t end = at + open.size();
        while (end < raw.size() && raw[end] != '<')
            ++end;
        if (const auto id = parse_whole_number(trim(raw.substr(at + open.size(), end - at - open.size()))))
            ids.insert(*id);
    }
    for (const Whole id : ids)
        FUZZ_CHECK(index.lookup(id) == comment_name(raw, id));
    return 0;
}
