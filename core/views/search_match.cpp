#include "core/views/search_match.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// Appends the lower-cased text when it needs no Unicode tables: ASCII
// without NUL, U+0080..U+00BF (signs and punctuation such as the middle dot
// of ship hull labels; the three letters among them, ª, µ and º, are lower
// case already) and the caseless general punctuation U+2000..U+203F (the en
// dash of absent values). False, with `out` as it was, for any other text.
bool append_simple(std::string& out, std::string_view utf8)
{
    const std::size_t at = out.size();
    out.resize(at + utf8.size());
    char* dst = out.data() + at;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        while (i + 8 <= utf8.size() && lower_ascii_word(utf8.data() + i, dst + i))
            i += 8;
        if (i == utf8.size())
            break;
        const char c = utf8[i];
        const auto b = static_cast<unsigned char>(c);
        if (b == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            dst[i] = c;
            dst[i + 1] = utf8[i + 1];
            i += 1;
        } else if (b >= 0x80) {
            const bool punctuation = b == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80
                                     && (static_cast<unsigned char>(utf8[i + 2]) & 0xC0) == 0x80;
            if (!punctuation) {
                out.resize(at);
                return false;
            }
            dst[i] = c;
            dst[i + 1] = utf8[i + 1];
            dst[i + 2] = utf8[i + 2];
            i += 2;
        } else if (c == '\0') {
            out.resize(at);
            return false;
        } else {
            dst[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return true;
}

// Appends the folded text of `utf8` to `out`.
void append_folded(std::string& out, std::string_view utf8)
{
    if (append_simple(out, utf8))
        return;
    // Full lowering; it keeps a NUL, which becomes U+FFFD here.
    const QByteArray lowered =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toLower().toUtf8();
    for (char c : lowered) {
        if (c == '\0')
            out += REPLACEMENT;
        else
            out += c;
    }
}

} // namespace

std::string fold_text(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    append_folded(out, utf8);
    return out;
}

std::string search_term(const QString& typed)
{
    const QByteArray trimmed = typed.trimmed().toUtf8();
    return fold_text(std::string_view(trimmed.constData(), static_cast<std::size_t>(trimmed.size())));
}

SearchIndex::SearchIndex(RowCells row_cells) : row_cells_(std::move(row_cells)) {}

void SearchIndex::reset(std::size_t rows, int columns)
{
    columns_ = std::max(columns, 0);
    cells_.assign(static_cast<std::size_t>(columns_), std::string());
    texts_.clear();
    garbage_ = 0;
    begin_.assign(rows, 0);
    length_.assign(rows, 0);
    stale_.assign(rows, 1);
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

void SearchIndex::compact()
{
    std::string kept;
    kept.reserve(texts_.size() - garbage_);
    for (std::size_t row = 0; row < stale_.size(); ++row) {
        if (stale_[row])
            continue;
        const std::size_t at = kept.size();
        kept.append(texts_, begin_[row], length_[row]);
        begin_[row] = at;
    }
    texts_ = std::move(kept);
    garbage_ = 0;
}

std::string_view SearchIndex::text(std::size_t row)
{
    if (stale_[row]) {
        if (garbage_ > texts_.size() / 2 && garbage_ >= (std::size_t{1} << 16))
            compact();
        const std::size_t at = texts_.size();
        for (std::string& cell : cells_)
            cell.clear();
        row_cells_(row, cells_);
        for (const std::string& cell : cells_) {
            append_folded(texts_, cell);
            texts_ += '\0';
        }
        begin_[row] = at;
        length_[row] = texts_.size() - at;
        stale_[row] = 0;
    }
    return std::string_view(texts_).substr(begin_[row], length_[row]);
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
