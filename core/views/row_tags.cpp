/*
 * Turns entry statuses into row mark names and status column texts, and maps names back to marks.
 * mark_name holds the one table of names. mark_from_name and row_tag both go through it, so
 * renaming a mark there changes all three.
 */
#include "core/views/row_tags.h"

namespace tolvex {

RowMark status_mark(EntryStatus status, std::size_t index)
{
    switch (status) {
    case EntryStatus::New:
        return RowMark::New;
    case EntryStatus::Conflict:
        return RowMark::Conflict;
    case EntryStatus::Normal:
        break;
    }
    // Only normal rows are striped, by the parity of the entry index: index 4 gives Normal and
    // index 5 gives NormalB.
    return index % 2 == 0 ? RowMark::Normal : RowMark::NormalB;
}

const char* mark_name(RowMark mark)
{
    switch (mark) {
    case RowMark::None:
        return "";
    case RowMark::Normal:
        return "normal";
    case RowMark::NormalB:
        return "normal_b";
    case RowMark::New:
        return "new";
    case RowMark::Conflict:
        return "conflict";
    case RowMark::SearchHit:
        return "search_hit";
    }
    return "";
}

std::optional<RowMark> mark_from_name(std::string_view name)
{
    // None is left out, so an empty name gives nothing rather than None.
    for (RowMark m : {RowMark::Normal, RowMark::NormalB, RowMark::New, RowMark::Conflict,
                      RowMark::SearchHit}) {
        if (name == mark_name(m))
            return m;
    }
    return std::nullopt;
}

std::string row_tag(EntryStatus status, std::size_t index)
{
    return mark_name(status_mark(status, index));
}

std::string_view status_lbl_txt(EntryStatus status)
{
    switch (status) {
    case EntryStatus::New:
        return "new";
    case EntryStatus::Conflict:
        return "conflict";
    case EntryStatus::Normal:
        break;
    }
    return "";
}

} // namespace tolvex
