#pragma once
// Table models of the two entry tables. They show the window's entry lists
// without copying them: cell texts are read from the list in data(). Only the
// row marks are the model's own state.

#include "core/model/entries.h"
#include "core/views/row_tags.h"
#include "core/views/table_cells.h"

#include <QAbstractTableModel>
#include <QString>

#include <span>
#include <string>
#include <vector>

namespace tolvex {

struct ChangedEntries;

// One column of an entry table: its id, heading and initial width in pixels.
// Column 0 is the label column (left-aligned, stretching); all others are centred.
struct TableColumn {
    const char* id;
    const char* heading;
    int width;
};

// Base of both tables: one row per entry of the list, in list order: row i
// shows entry i, and its header reads "i". Each row carries its status mark and,
// behind it, possibly "search_hit"; the row's colours come from the last mark.
class EntryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int LABEL_COLUMN = 0;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // All rows anew from the list; each row's marks become its single status
    // mark, no row carries "search_hit".
    void rebuild();

    // Brings the rows of the changed entries up to date after their new
    // values or status changed: their cells are redrawn and their marks
    // replaced by the status mark (a "search_hit" is dropped). Announced to
    // the views as one change. Indexes ascending, as the session gives them.
    void update_rows(const ChangedEntries& changed);

    // The status mark of a row (None outside the table), and whether the row
    // carries "search_hit" behind it.
    RowMark row_mark(int row) const;
    bool search_hit(int row) const;

    std::span<const TableColumn> columns() const { return columns_; }
    int initial_width(int column) const;
    // Column number of a column id ("label", "orig", "neu", ...); -1 if unknown.
    int column_of(const char* id) const;

    // Cell text of a row as shown (number text, "–" for an absent new value).
    QString cell_text(int row, int column) const;
    // The same as UTF-8; empty for a row or column outside the table.
    std::string cell_utf8(int row, int column) const;
    // Writes the cells of a row as the search reads them; nothing for a row
    // outside the table.
    void search_cells(std::size_t row, SearchIndex::CellWriter& out) const;

    // Appends "search_hit" to the marks of each of `rows` (rows outside the
    // table are skipped), announced as one change of the rows' colours.
    void set_search_hits(const std::vector<int>& rows);
    // Every row that carries "search_hit" loses it; one change of colours.
    void clear_search_hits();

signals:
    // Sent at the end of rebuild(), once the views show the new rows.
    void rebuilt();

protected:
    EntryTableModel(std::span<const TableColumn> columns, QObject* parent);

    virtual std::size_t entry_count() const = 0;
    virtual EntryStatus entry_status(std::size_t index) const = 0;
    // UTF-8 text of one cell; index is below entry_count().
    virtual std::string entry_cell(std::size_t index, int column) const = 0;
    // All cells of one entry into the search; index is below entry_count().
    virtual void entry_search_cells(std::size_t index, SearchIndex::CellWriter& out) const = 0;

private:
    // Per row: the status mark, plus HIT_BIT while "search_hit" is set.
    static constexpr unsigned char HIT_BIT = 0x80;
    RowMark shown_mark(int row) const;
    void emit_colors_changed(std::size_t first, std::size_t last);

    std::span<const TableColumn> columns_;
    std::vector<unsigned char> marks_;
};

// An entry table over a list of `Entry`: its rows read the list, `cell`
// gives the text of one cell.
template <typename Entry, std::string (*cell)(const Entry&, int)>
class ListTableModel : public EntryTableModel {
public:
    ListTableModel(std::span<const TableColumn> columns, const std::vector<Entry>& list, QObject* parent)
        : EntryTableModel(columns, parent), list_(list)
    {
    }

protected:
    std::size_t entry_count() const override { return list_.size(); }
    EntryStatus entry_status(std::size_t index) const override { return list_[index].status; }
    std::string entry_cell(std::size_t index, int column) const override { return cell(list_[index], column); }
    void entry_search_cells(std::size_t index, SearchIndex::CellWriter& out) const override
    {
        row_writer_.write(list_[index], out);
    }

private:
    const std::vector<Entry>& list_;
    // Keeps the label head of the last file read; used only by the search.
    mutable SearchRowWriter row_writer_;
};

class HullTableModel : public ListTableModel<HullEntry, hull_cell_text> {
    Q_OBJECT
public:
    explicit HullTableModel(const HullList& list, QObject* parent = nullptr);
};

class CompTableModel : public ListTableModel<ComponentEntry, comp_cell_text> {
    Q_OBJECT
public:
    explicit CompTableModel(const ComponentList& list, QObject* parent = nullptr);
};

} // namespace tolvex
