#pragma once
// Table view of an entry table: single row selection, fixed 22-pixel rows,
// no grid, no row headings; the label column stretches. Rows can be taken
// out of the shown rows and put back by their identifier (the search filter).

#include <QString>
#include <QTableView>

#include <vector>

class QFontMetrics;

namespace tolvex {

class EntryTableModel;

// A label as its cell shows it in `width` pixels: whole where it fits;
// otherwise "{file name} / {name}" keeps the name whole and shortens the
// file name in its middle ("Comp.Def._E…le.xml / Flak Battery"), and where
// not even that fits, the whole label is shortened in its middle.
QString shorten_label(const QString& label, const QFontMetrics& metrics, int width);

class EntryTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int ROW_HEIGHT = 22;

    explicit EntryTableView(QWidget* parent = nullptr);

    // Also sets headings' widths and the stretching label column. Expects an
    // EntryTableModel; other models are shown with default widths.
    void setModel(QAbstractItemModel* model) override;
    EntryTableModel* entry_model() const;

    // Taking rows out of the shown rows and putting them back. A rebuild of
    // the model shows all rows again.
    void hide_row(int index);
    void show_row(int index);
    bool row_hidden(int index) const;
    // Takes many rows out at once; the same as hide_row for each, but one pass
    // over all rows instead of one pass per row.
    void hide_rows(const std::vector<int>& indexes);
    // Puts every hidden row back at once (much faster than show_row one by one).
    void show_all_rows();
    // Puts these rows (each named once) back; at once when they are all the
    // hidden rows.
    void show_rows(const std::vector<int>& indexes);
    // Indexes of the shown rows, top to bottom.
    std::vector<int> shown_rows() const;

    // Selects exactly that row, makes it current and scrolls it into view.
    void select_row(int index);
    // Index of the selected row, -1 when none is selected.
    int selected_row() const;

private:
    void apply_columns();
    void forget_hidden_rows();
    // Every hidden row was hidden here: the flags below tell which, without
    // asking the row heading row by row.
    bool all_hidden_here() const;
    // Whether a row is hidden, read from the flags when `ours` (all_hidden_here()).
    bool hidden(int index, bool ours) const;

    // Rows taken out by hide_row (one flag a row); a model reset would
    // otherwise keep them hidden.
    std::vector<unsigned char> hidden_;
    int hidden_count_ = 0;
};

} // namespace tolvex
