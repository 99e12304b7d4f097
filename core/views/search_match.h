#pragma once
// The search rule of the entry tables. A row matches a term when the term,
// lower-cased, occurs as one contiguous piece of the lower-cased text of at
// least one of the row's cells. Lower-casing is full Unicode lower-casing
// ("İ" becomes "i̇", "ẞ" becomes "ß"), applied to term and cells alike.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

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
    // Writes the UTF-8 texts of one row's cells, as the table shows them,
    // into `cells` (one per column, empty when given); cells it leaves empty
    // match nothing. One call per row, so that the reader finds its table once.
    using RowCells = std::function<void(std::size_t row, std::span<std::string> cells)>;

    explicit SearchIndex(RowCells row_cells);

    // The table now holds `rows` rows of `columns` cells; every row is read
    // anew when needed.
    void reset(std::size_t rows, int columns);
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

private:
    // The folded text of a row, read first when stale; valid until the next
    // row is read.
    std::string_view text(std::size_t row);
    // Moves the rows' texts together when more than half of the buffer is
    // texts of rows read again since.
    void compact();

    // Appends the folded text of one cell and a NUL to texts_.
    void append_cell(const std::string& cell);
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
    int columns_ = 0;
    std::vector<std::string> cells_;  // the cells of the row being read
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
