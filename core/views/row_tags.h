#pragma once
// Row marks of the entry tables and the text of their status column.
// No widgets: the marks are plain names, their colours belong to the table model.

#include "core/model/entries.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex {

// The five row marks, in the order the tables register them. None stands for
// a row without a status mark (only after one was removed by hand).
enum class RowMark : unsigned char { None, Normal, NormalB, New, Conflict, SearchHit };

// Status mark of an entry: "new", "conflict", or for a normal entry "normal"
// at an even index and "normal_b" at an odd one. The stripes follow the entry
// index, not the position on screen.
RowMark status_mark(EntryStatus status, std::size_t index);

// "normal", "normal_b", "new", "conflict", "search_hit"; "" for None.
const char* mark_name(RowMark mark);

// The mark of that name; nothing for any other text.
std::optional<RowMark> mark_from_name(std::string_view name);

// Name of the status mark (`_row_tag`).
std::string row_tag(EntryStatus status, std::size_t index);

// Text of the status column (`_status_lbl_txt`): "new", "conflict", or ""
// for a normal entry.
std::string_view status_lbl_txt(EntryStatus status);

} // namespace tolvex
