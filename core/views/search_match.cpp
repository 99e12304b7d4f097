#include "core/views/search_match.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tolvex {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

constexpr std::uint64_t EACH_BYTE = 0x0101010101010101ULL;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;

// Lowers eight bytes of ASCII at once into `dst`. False, with nothing
// written, when one of them is not ASCII or is a NUL.
bool lower_ascii_word(const char* src, char* dst)
{
    std::uint64_t w;
    std::memcpy(&w, src, sizeof w);
    if ((w & HIGH_BITS) != 0 || ((w - EACH_BYTE) & ~w & HIGH_BITS) != 0)
        return false;
    // Every byte is below 0x80, so these sums carry into no neighbour: the
    // high bit of a byte tells b >= 'A' and b > 'Z'.
    const std::uint64_t from_a = w + EACH_BYTE * (0x80 - 'A');
    const std::uint64_t past_z = w + EACH_BYTE * (0x80 - 'Z' - 1);
    w |= ((from_a ^ past_z) & HIGH_BITS) >> 2;  // 0x20 on the capitals
    std::memcpy(dst, &w, sizeof w);
    return true;
}

// Lowers the last `size` (< 8) bytes of ASCII of the word at `text` the
// same way, leaving the bytes after them as they were. The word is read and
// written whole.
bool lower_ascii_tail(char* text, std::size_t size)
{
    if constexpr (std::endian::native != std::endian::little)
        return false;
    std::uint64_t whole;
    std::memcpy(&whole, text, sizeof whole);
    const std::uint64_t mask = (std::uint64_t{1} << (8 * size)) - 1;  // the first `size` bytes
    const std::uint64_t w = whole & mask;
    // A zero byte after the text flags only bytes after it: the bytes of
    // the text are flagged exactly.
    if (((w & HIGH_BITS) | ((w - EACH_BYTE) & ~w & HIGH_BITS)) & mask)
        return false;
    const std::uint64_t from_a = w + EACH_BYTE * (0x80 - 'A');
    const std::uint64_t past_z = w + EACH_BYTE * (0x80 - 'Z' - 1);
    const std::uint64_t lowered = w | ((((from_a ^ past_z) & HIGH_BITS) >> 2) & mask);
    whole = lowered | (whole & ~mask);
    std::memcpy(text, &whole, sizeof whole);
    return true;
}

// Lowers the `size` bytes at `text` in place when they need no Unicode
// tables: ASCII without NUL, U+0080..U+00BF (signs and punctuation such as
// the middle dot of ship hull labels; the three letters among them, ª, µ
// and º, are lower case already) and the caseless general punctuation
// U+2000..U+203F (the en dash of absent values). False for any other text,
// some of it maybe lowered. The 8 bytes after the text must be there to
// read and write back unchanged.
bool lower_simple(char* text, std::size_t size)
{
    const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < size) {
        const std::size_t left = size - i;
        if (left >= 8 ? lower_ascii_word(text + i, text + i) : lower_ascii_tail(text + i, left)) {
            i += std::min<std::size_t>(left, 8);
            continue;
        }
        const unsigned char b = byte(i);
        if (b == 0xC2 && i + 1 < size && (byte(i + 1) & 0xC0) == 0x80) {
            i += 2;
        } else if (b == 0xE2 && i + 2 < size && byte(i + 1) == 0x80 && (byte(i + 2) & 0xC0) == 0x80) {
            i += 3;
        } else if (b >= 0x80 || b == 0) {
            return false;
        } else {
            if (b >= 'A' && b <= 'Z')
                text[i] = static_cast<char>(b - 'A' + 'a');
            ++i;
        }
    }
    return true;
}

// Full lowering; it keeps a NUL, which becomes U+FFFD here.
std::string fully_lowered(std::string_view utf8)
{
    const QByteArray lowered =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toLower().toUtf8();
    std::string out;
    out.reserve(static_cast<std::size_t>(lowered.size()));
    for (char c : lowered) {
        if (c == '\0')
            out += REPLACEMENT;
        else
            out += c;
    }
    return out;
}

constexpr std::size_t WORD = 8;

} // namespace

std::string fold_text(std::string_view utf8)
{
    std::string out(utf8.size() + WORD, '\0');
    std::memcpy(out.data(), utf8.data(), utf8.size());
    if (!lower_simple(out.data(), utf8.size()))
        return fully_lowered(utf8);
    out.resize(utf8.size());
    return out;
}

std::string search_term(std::string_view typed)
{
    const QByteArray trimmed =
        QString::fromUtf8(typed.data(), static_cast<qsizetype>(typed.size())).trimmed().toUtf8();
    return fold_text(std::string_view(trimmed.constData(), static_cast<std::size_t>(trimmed.size())));
}

SearchIndex::SearchIndex(RowCells row_cells) : row_cells_(std::move(row_cells)) {}

void SearchIndex::Free::operator()(char* p) const { std::free(p); }

void SearchIndex::reset(std::size_t rows)
{
    // The new tables first: when memory runs out for them, the index stays
    // as it was.
    decltype(begin_) begin(rows, 0);
    decltype(length_) length(rows, 0);
    decltype(stale_) stale(rows, 1);
    texts_.reset();
    used_ = capacity_ = 0;
    garbage_ = 0;
    begin_.swap(begin);
    length_.swap(length);
    stale_.swap(stale);
}

void SearchIndex::invalidate(std::size_t first, std::size_t last)
{
    if (stale_.empty() || first >= stale_.size() || first > last)
        return;
    last = std::min(last, stale_.size() - 1);
    for (std::size_t row = first; row <= last; ++row) {
        garbage_ += length_[row];
        length_[row] = 0;
        stale_[row] = 1;
    }
}

void SearchIndex::grow_texts(std::size_t more)
{
    const std::size_t capacity = std::max({capacity_ * 2, used_ + more, std::size_t{4096}});
    // Moved by the system where it can, not copied; nothing is touched before
    // it is written.
    auto* grown = static_cast<char*>(std::realloc(texts_.get(), capacity));
    if (!grown)
        throw std::bad_alloc();
    static_cast<void>(texts_.release());
    texts_.reset(grown);
    capacity_ = capacity;
}

void SearchIndex::compact()
{
    const std::size_t kept = used_ - garbage_;
    auto* fresh = static_cast<char*>(std::malloc(kept + WORD));
    if (!fresh)
        throw std::bad_alloc();
    std::size_t at = 0;
    for (std::size_t row = 0; row < stale_.size(); ++row) {
        if (stale_[row])
            continue;
        std::memcpy(fresh + at, texts_.get() + begin_[row], length_[row]);
        begin_[row] = at;
        at += length_[row];
    }
    texts_.reset(fresh);
    used_ = at;
    capacity_ = kept + WORD;
    garbage_ = 0;
}

void SearchIndex::append_cell(std::string_view head, std::string_view tail)
{
    const std::size_t size = head.size() + tail.size();
    reserve_texts(size + 1 + WORD);
    char* at = texts_.get() + used_;
    // An empty view may hold no pointer at all, which memcpy must not be given.
    if (!head.empty())
        std::memcpy(at, head.data(), head.size());
    if (!tail.empty())
        std::memcpy(at + head.size(), tail.data(), tail.size());
    std::memset(at + size, 0, WORD);  // read with the cell's last bytes
    if (lower_simple(at, size)) {
        used_ += size;
    } else {
        std::string shown;
        shown.reserve(size);
        shown.append(head).append(tail);
        const std::string lowered = fully_lowered(shown);
        reserve_texts(lowered.size() + 1);
        std::memcpy(texts_.get() + used_, lowered.data(), lowered.size());
        used_ += lowered.size();
    }
    texts_.get()[used_++] = '\0';
}

std::string_view SearchIndex::text(std::size_t row)
{
    if (stale_[row]) {
        if (garbage_ > used_ / 2 && garbage_ >= (std::size_t{1} << 16))
            compact();
        const std::size_t at = used_;
        CellWriter out(*this);
        try {
            row_cells_(row, out);
        } catch (...) {
            used_ = at;  // a row half read is not kept
            throw;
        }
        begin_[row] = at;
        length_[row] = used_ - at;
        stale_[row] = 0;
    }
    return std::string_view(texts_.get() + begin_[row], length_[row]);
}

SearchIndex::Split SearchIndex::split(std::string_view term, std::span<const int> rows)
{
    Split out;
    out.matches.reserve(rows.size());
    out.others.reserve(rows.size());
    for (int row : rows) {
        const bool inside = row >= 0 && static_cast<std::size_t>(row) < stale_.size();
        // The term holds no NUL, so a match never runs across two cells.
        if (inside && !term.empty()
            && text(static_cast<std::size_t>(row)).find(term) != std::string_view::npos)
            out.matches.push_back(row);
        else
            out.others.push_back(row);
    }
    return out;
}

} // namespace tolvex
