/*
 * A read-only table view for an EntryTableModel that selects one whole row at a time. The
 * constructor fixes its look and behaviour, and setModel sizes the columns from the model's
 * initial widths. The row helpers hide, show, list and select rows by their model row number.
 * Every helper that takes an index except row_hidden first checks it against the current model's
 * row count and does nothing when there is no model or the index is out of range. Columns are
 * sized only when the model is an EntryTableModel; any other model keeps the default widths.
 */
#include "tables/entry_table_view.h"

#include "app/theme.h"
#include "tables/entry_table_model.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace tolvex {

namespace {

// Table and heading colours; the per-row colours come from the model's row
// marks, the selected row is drawn in the selection colours whatever its marks.
QString table_style()
{
    using namespace theme;
    // %2 appears twice, so selected rows keep the main text colour and only their background
    // changes to SEL_BG.
    return QStringLiteral(
               "QTableView { background-color: %1; color: %2; border: none;"
               " selection-background-color: %3; selection-color: %2; }"
               "QHeaderView { background-color: %4; border: none; }"
               "QHeaderView::section { background-color: %4; color: %5; border: none;"
               " padding: 2px 4px; }")
        .arg(QLatin1String(BG_CARD), QLatin1String(TEXT_MAIN), QLatin1String(SEL_BG),
             QLatin1String(BG_PANEL), QLatin1String(TEXT_HEAD));
}

} // namespace

EntryTableView::EntryTableView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // With whole rows and single selection, selected_row can take the first selected row as the
    // only one.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    // Tab leaves the table instead of walking its cells.
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    // There is no horizontal scroll bar; apply_columns makes the label column stretch to take up
    // whatever width is left.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(theme::font(theme::FONT_SMALL));
    setStyleSheet(table_style());

    // Fixed row height and no row headings: no per-row measuring, so a
    // rebuild of many rows stays cheap.
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(ROW_HEIGHT);
    rows->setDefaultSectionSize(ROW_HEIGHT);
    rows->hide();

    QHeaderView* heads = horizontalHeader();
    heads->setFont(theme::font(theme::FONT_TABLE_HEADING));
    heads->setHighlightSections(false);
    // Headings do not react to clicks, in line with sorting being turned off above.
    heads->setSectionsClickable(false);
    heads->setStretchLastSection(false);
}

void EntryTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // Overridden so that apply_columns runs after every model change; for a model that is not an
    // EntryTableModel, the columns are left as they are.
    apply_columns();
}

EntryTableModel* EntryTableView::entry_model() const
{
    // Null both when no model is set and when the model is of another type.
    return qobject_cast<EntryTableModel*>(model());
}

void EntryTableView::apply_columns()
{
    const EntryTableModel* m = entry_model();
    if (!m)
        return;
    QHeaderView* heads = horizontalHeader();
    for (int c = 0; c < m->columnCount(); ++c) {
        heads->resizeSection(c, m->initial_width(c));
        // Only the label column stretches; every other column starts at the model's initial width
        // and can be dragged by the user. Because the last section does not stretch, the label
        // column takes up the leftover width.
        heads->setSectionResizeMode(c, c == EntryTableModel::LABEL_COLUMN ? QHeaderView::Stretch
                                                                          : QHeaderView::Interactive);
    }
}

void EntryTableView::hide_row(int index)
{
    // Calls without a model or with an index outside 0 to rowCount-1 are ignored instead of being
    // passed to setRowHidden.
    if (model() && index >= 0 && index < model()->rowCount())
        setRowHidden(index, true);
}

void EntryTableView::show_row(int index)
{
    if (model() && index >= 0 && index < model()->rowCount())
        setRowHidden(index, false);
}

bool EntryTableView::row_hidden(int index) const
{
    return isRowHidden(index);
}

std::vector<int> EntryTableView::shown_rows() const
{
    // Model row numbers in ascending order; the list is empty when there is no model.
    std::vector<int> out;
    if (!model())
        return out;
    const int n = model()->rowCount();
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (!isRowHidden(i))
            out.push_back(i);
    }
    return out;
}

void EntryTableView::select_row(int index)
{
    if (!model() || index < 0 || index >= model()->rowCount())
        return;
    const QModelIndex cell = model()->index(index, 0);
    // ClearAndSelect with Rows replaces any earlier selection with the whole row and also moves
    // the current index; scrollTo then brings the row into view.
    selectionModel()->setCurrentIndex(
        cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(cell);
}

int EntryTableView::selected_row() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // -1 when there is no selection model or nothing is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace tolvex
