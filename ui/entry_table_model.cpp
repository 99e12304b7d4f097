/*
 * Implements the entry table models. The abstract base keeps one mark byte per row and answers the
 * views' data queries by reading cells straight from the entry list through the subclass hooks.
 * The two concrete models tie the hull and component column sets to their lists. rebuild() sizes
 * the marks to the list and resets the views, while update_rows and the search-hit setters change
 * marks in place and announce one dataChanged span each. The row count comes from the marks but
 * cell texts come from the list, so cell reads are guarded against a list that changed size since
 * the last rebuild.
 */
#include "ui/entry_table_model.h"

#include "core/session.h"
#include "ui/theme.h"

#include <QBrush>

#include <algorithm>
#include <array>

namespace tolvex {

namespace {

// Column 0 must be the label column: LABEL_COLUMN alignment and the view's stretching and label
// shortening depend on it.
constexpr TableColumn HULL_COLUMNS[] = {
    {"label", "File / Ship", 340},
    {"orig", "Original", 90},
    {"neu", "New", 90},
    {"status", "Status", 80},
};

constexpr TableColumn COMP_COLUMNS[] = {
    {"label", "File / Component", 320},
    {"x_orig", "X Orig", 75},
    {"y_orig", "Y Orig", 75},
    {"x_neu", "X New", 75},
    {"y_neu", "Y New", 75},
    {"status", "Status", 75},
};

// Background of a row that matches a search.
constexpr const char* SEARCH_HIT_BG = "#2d2d00";

struct MarkColors {
    QBrush background;
    QBrush text;
};

// Colours of the row marks, indexed by RowMark.
const MarkColors& mark_colors(RowMark mark)
{
    using namespace theme;
    // The entries follow the order of RowMark's values, None through SearchHit, because the mark's
    // numeric value is the array index.
    static const std::array<MarkColors, 6> colors = {{
        {QBrush(), QBrush()},  // None: the view's own colours
        {QBrush(color(BG_ROW_A)), QBrush(color(FG_NORMAL))},
        {QBrush(color(BG_ROW_B)), QBrush(color(FG_NORMAL))},
        {QBrush(color(COLOR_NEW)), QBrush(color(FG_NEW))},
        {QBrush(color(COLOR_CONFLICT)), QBrush(color(FG_CONFLICT))},
        {QBrush(color(SEARCH_HIT_BG)), QBrush(color(SEARCH_HL))},
    }};
    return colors[static_cast<std::size_t>(mark)];
}

} // namespace

EntryTableModel::EntryTableModel(std::span<const TableColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns)
{
}

int EntryTableModel::rowCount(const QModelIndex& parent) const
{
    // The row count is the size of marks_, fixed at the last rebuild, not the list's current size.
    return parent.isValid() ? 0 : static_cast<int>(marks_.size());
}

int EntryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString EntryTableModel::cell_text(int row, int column) const
{
    return QString::fromStdString(cell_utf8(row, column));
}

std::string EntryTableModel::cell_utf8(int row, int column) const
{
    // The list may have been replaced since the last rebuild; rows beyond it show nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= entry_count() || column < 0
        || column >= columnCount())
        return {};
    return entry_cell(static_cast<std::size_t>(row), column);
}

void EntryTableModel::search_cells(std::size_t row, SearchIndex::CellWriter& out) const
{
    if (row < entry_count())
        entry_search_cells(row, out);
}

RowMark EntryTableModel::shown_mark(int row) const
{
    // The low bits hold the status mark; HIT_BIT (0x80) is set on top while the row is a search
    // hit.
    const unsigned char m = marks_[static_cast<std::size_t>(row)];
    // "search_hit" stands behind the status mark, so its colours win.
    if (m & HIT_BIT)
        return RowMark::SearchHit;
    return static_cast<RowMark>(m);
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cell_text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return index.column() == LABEL_COLUMN
                   ? QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter))
                   : QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        const MarkColors& c = mark_colors(shown_mark(index.row()));
        const QBrush& brush = role == Qt::BackgroundRole ? c.background : c.text;
        // None has empty brushes; returning an invalid QVariant lets the view's style sheet
        // colours show instead.
        return brush.style() == Qt::NoBrush ? QVariant() : QVariant(brush);
    }
    default:
        return QVariant();
    }
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return QString::number(section);
    if (section < 0 || section >= columnCount())
        return QVariant();
    return QString::fromUtf8(columns_[static_cast<std::size_t>(section)].heading);
}

Qt::ItemFlags EntryTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows can be selected but never edited; the values are changed through the detail panel.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void EntryTableModel::rebuild()
{
    // The new marks first: when memory runs out for them, the table stays
    // as it was, never half rebuilt.
    const std::size_t n = entry_count();
    std::vector<unsigned char> marks(n);
    for (std::size_t i = 0; i < n; ++i)
        marks[i] = static_cast<unsigned char>(status_mark(entry_status(i), i));
    // A table view keeps its hidden rows across a reset of the same size. Going
    // through an empty table first makes every view drop them at once, so a
    // rebuild shows all rows and no identifier stays hidden under a new entry.
    if (!marks_.empty()) {
        beginResetModel();
        marks_.clear();
        endResetModel();
    }
    beginResetModel();
    marks_.swap(marks);
    endResetModel();
    emit rebuilt();
}

void EntryTableModel::update_rows(const ChangedEntries& changed)
{
    // The list may have been replaced since the last rebuild: rows beyond it stay.
    const std::size_t rows = std::min(static_cast<std::size_t>(rowCount()), entry_count());
    // first starts at rows as a "nothing updated" sentinel. last = i is enough because indexes are
    // visited in ascending order.
    std::size_t first = rows, last = 0;
    const auto update = [&](std::size_t i) {
        marks_[i] = static_cast<unsigned char>(status_mark(entry_status(i), i));
        first = std::min(first, i);
        last = i;
    };
    if (changed.all) {
        for (std::size_t i = 0; i < rows; ++i)
            update(i);
    } else {
        for (std::size_t i : changed.indexes) {  // ascending
            // Indexes ascend, so once one reaches past the rows, all the remaining ones do too.
            if (i >= rows)
                break;
            update(i);
        }
    }
    // Example: changed indexes {3, 7, 12} with 10 rows update rows 3 and 7, skip 12, and send one
    // dataChanged covering rows 3 to 7 across all columns.
    if (first < rows)
        emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), columnCount() - 1));
}

void EntryTableModel::emit_colors_changed(std::size_t first, std::size_t last)
{
    // Only the colour roles are named, so the views repaint backgrounds without asking for the
    // cell texts again.
    emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), columnCount() - 1),
                     {Qt::BackgroundRole, Qt::ForegroundRole});
}

void EntryTableModel::set_search_hits(const std::vector<int>& rows)
{
    std::size_t first = marks_.size(), last = 0;
    for (int row : rows) {
        if (row < 0 || static_cast<std::size_t>(row) >= marks_.size())
            continue;
        const auto i = static_cast<std::size_t>(row);
        // Rows that are already hits are skipped, so the announced span covers only the newly
        // marked rows.
        if (marks_[i] & HIT_BIT)
            continue;
        marks_[i] |= HIT_BIT;
        first = std::min(first, i);
        // max instead of plain assignment, because the caller's rows need not be sorted.
        last = std::max(last, i);
    }
    if (first < marks_.size())
        emit_colors_changed(first, last);
}

void EntryTableModel::clear_search_hits()
{
    std::size_t first = marks_.size(), last = 0;
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        if (!(marks_[i] & HIT_BIT))
            continue;
        marks_[i] &= static_cast<unsigned char>(~HIT_BIT);
        first = std::min(first, i);
        last = i;
    }
    if (first < marks_.size())
        emit_colors_changed(first, last);
}

RowMark EntryTableModel::row_mark(int row) const
{
    if (row < 0 || row >= rowCount())
        return RowMark::None;
    // HIT_BIT is masked off, so a search hit still reports the status mark underneath it.
    return static_cast<RowMark>(marks_[static_cast<std::size_t>(row)] & ~HIT_BIT);
}

bool EntryTableModel::search_hit(int row) const
{
    return row >= 0 && row < rowCount() && (marks_[static_cast<std::size_t>(row)] & HIT_BIT) != 0;
}

int EntryTableModel::initial_width(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    return columns_[static_cast<std::size_t>(column)].width;
}

int EntryTableModel::column_of(const char* id) const
{
    const std::string_view wanted(id);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        // A linear scan over the few columns; an id that no column has gives -1.
        if (wanted == columns_[c].id)
            return static_cast<int>(c);
    }
    return -1;
}

// HULL_COLUMNS becomes a span of its four columns; the static array outlives every model.
HullTableModel::HullTableModel(const HullList& list, QObject* parent)
    : ListTableModel(HULL_COLUMNS, list, parent)
{
}

CompTableModel::CompTableModel(const ComponentList& list, QObject* parent)
    : ListTableModel(COMP_COLUMNS, list, parent)
{
}

} // namespace tolvex
