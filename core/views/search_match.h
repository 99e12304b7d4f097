#pragma once
// The search rule of the entry tables. A row matches a term when the term,
// lower-cased, occurs as one contiguous piece of the lower-cased text of at
// least one of the row's cells. Lower-casing is full Unicode lower-casing
// ("İ" becomes "i̇", "ẞ" becomes "ß"), applied to term and cells alike.

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// The search bar's error texts when memory runs out. Typing a term or
// switching the filter that fails before it changed anything keeps the
// rows and marks of the last result; one that fails while it changed them
// leaves every row shown and none marked, the filter off.
inline constexpr const char* SEARCH_OUT_OF_MEMORY = "Not enough memory to search; nothing was changed.";
inline constexpr const char* FILTER_OUT_OF_MEMORY = "Not enough memory to filter; nothing was changed.";
inline constexpr const char* SEARCH_CLEARED_OUT_OF_MEMORY =
    "Not enough memory to search; the filter is off and no row is marked.";
inline constexpr const char* NEXT_MATCH_OUT_OF_MEMORY = "Not enough memory to go to the next match.";

// Full Unicode lower-casing of UTF-8 text; ASCII text is lowered without a
// detour. A NUL character becomes U+FFFD (cells never hold one: the index
// below keeps it as the border between cells).
std::string fold_text(std::string_view utf8);

// The term as matched, folded UTF-8: the typed text with white space removed
// at both ends, lower-cased. Empty when the text is empty or only white
// space; an empty term matches nothing.
std::string search_term(std::string_view typed);

// The folded cell texts of a table's rows, read when a search first needs
// them and again after the row changed. Matching a term is then one pass
// over these texts, without building a cell text.
class SearchIndex {
public:
    // Takes one row's cells, in column order, straight into the index: each
    // is lowered on its way in, and no text of its own is made for it.
    class CellWriter {
    public:
        // A cell's UTF-8 text as the table shows it.
        void cell(std::string_view shown) { index_.append_cell(shown, {}); }
        // A cell shown as `head` followed by `tail`, without joining them first.
        void cell(std::string_view head, std::string_view tail) { index_.append_cell(head, tail); }
        // A cell whose text lowering leaves as it is, taken without looking
        // at it: number texts, the en dash, lower-case ASCII without NUL.
        void folded_cell(std::string_view folded)
        {
            folded_cell(folded.size(), [folded](char* at) {
                std::memcpy(at, folded.data(), folded.size());
                return folded.size();
            });
        }
        // The same, written in place by `put(char* at)`, which gives its
        // length, at most `most` bytes.
        template <typename Put>
        void folded_cell(std::size_t most, Put&& put)
        {
            index_.reserve_texts(most + 1);
            char* at = index_.texts_.get() + index_.used_;
            const std::size_t size = put(at);
            at[size] = '\0';
            index_.used_ += size + 1;
        }

    private:
        friend class SearchIndex;
        explicit CellWriter(SearchIndex& index) : index_(index) {}
        SearchIndex& index_;
    };

    // Writes the cells of one row, as the table shows them, into `out`; a
    // row may give fewer cells than the table has columns. One call per
    // row, so that the reader finds its table once.
    using RowCells = std::function<void(std::size_t row, CellWriter& out)>;

    explicit SearchIndex(RowCells row_cells);

    // The table now holds `rows` rows; every row is read anew when needed.
    void reset(std::size_t rows);
    // Rows first..last (inclusive) changed their cells. Rows beyond the
    // table are ignored.
    void invalidate(std::size_t first, std::size_t last);
    std::size_t size() const { return stale_.size(); }

    struct Split {
        std::vector<int> matches;  // rows that match, in the order given
        std::vector<int> others;   // all other rows, in the order given
    };
    // Splits `rows` (row numbers of the table) by the folded term (from
    // search_term). With an empty term nothing matches; a row number outside
    // the table never matches.
    Split split(std::string_view term, std::span<const int> rows);

    // The folded text of a row as matched: its cells, each followed by a
    // NUL. Read first when stale; valid until the next row is read. The row
    // must be inside the table.
    std::string_view text(std::size_t row);

private:
    // Moves the rows' texts together when more than half of the buffer is
    // texts of rows read again since.
    void compact();

    // Appends the folded text of one cell (shown as head and tail) and a
    // NUL to texts_.
    void append_cell(std::string_view head, std::string_view tail);
    // Makes room for `more` bytes after what texts_ holds.
    void reserve_texts(std::size_t more)
    {
        if (more > capacity_ - used_)
            grow_texts(more);
    }
    void grow_texts(std::size_t more);

    struct Free {
        void operator()(char* p) const;
    };

    RowCells row_cells_;
    // The rows' folded cells, each cell followed by a NUL, one row after
    // another in the order they were read: one buffer instead of a string
    // per row. A row read again is appended; its old text stays behind as
    // garbage until the next compaction. A cell is copied to the end and
    // lowered there, a word of zeros after it, so that its last bytes are
    // lowered as one word too.
    std::unique_ptr<char, Free> texts_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::size_t garbage_ = 0;
    std::vector<std::size_t> begin_;  // per row: where its text starts in texts_
    std::vector<std::size_t> length_;  // per row: its text's length (0 while stale)
    std::vector<unsigned char> stale_;
};

} // namespace tolvex
