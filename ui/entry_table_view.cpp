#include "ui/entry_table_view.h"

#include "ui/theme.h"
#include "ui/entry_table_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace tolvex {

namespace {

// Table and heading colours; the per-row colours come from the model's row
// marks, the selected row is drawn in the selection colours whatever its marks.
QString table_style()
{
    using namespace theme;
    return QStringLiteral(
               "QTableView { background-color: %1; color: %2; border: none;"
               " selection-background-color: %3; selection-color: %2; }"
               "QHeaderView { background-color: %4; border: none; }"
               "QHeaderView::section { background-color: %4; color: %5; border: none;"
               " padding: 2px 4px; }")
        .arg(QLatin1String(BG_CARD), QLatin1String(TEXT_MAIN), QLatin1String(SEL_BG),
             QLatin1String(BG_PANEL), QLatin1String(TEXT_HEAD));
}

// Draws cells without the focus frame of the current cell: the selected row
// is shown as a whole, in the selection colours only. A label too wide for
// its cell is shortened by shorten_label, any other text in the middle (the
// view's elide mode); a shortened cell tells its whole text as a tooltip.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* view = cell.widget;
        if (index.column() == EntryTableModel::LABEL_COLUMN)
            cell.text = shorten_label(cell.text, cell.fontMetrics, text_width(cell, view));
        style_of(view)->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (shortened(cell, view))
            QToolTip::showText(event->globalPos(), cell.text, view->viewport(), option.rect);
        else
            QToolTip::hideText();
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }

private:
    static QStyle* style_of(const QWidget* view) { return view ? view->style() : QApplication::style(); }

    // The width the style gives the cell's text: the item's text area less
    // a margin on each side.
    static int text_width(const QStyleOptionViewItem& cell, const QWidget* view)
    {
        const QStyle* style = style_of(view);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
        return area.width() - 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    }

    static bool shortened(const QStyleOptionViewItem& cell, const QWidget* view)
    {
        return cell.fontMetrics.horizontalAdvance(cell.text) > text_width(cell, view);
    }
};

} // namespace

QString shorten_label(const QString& label, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(label) <= width)
        return label;
    // "{file name} / {name}": the file name gives way, in its middle.
    const qsizetype name_at = label.lastIndexOf(QStringLiteral(" / "));
    if (name_at > 0) {
        const QString name = label.mid(name_at);
        const QString file = label.left(name_at);
        const int room = width - metrics.horizontalAdvance(name);
        const QString shortened = metrics.elidedText(file, Qt::ElideMiddle, room);
        // At least a letter on each side of the ellipsis, to tell the files apart.
        if (shortened.size() >= 3)
            return shortened + name;
    }
    return metrics.elidedText(label, Qt::ElideMiddle, width);
}

EntryTableView::EntryTableView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    // A label too long for its column keeps its end, the entry's name.
    setTextElideMode(Qt::ElideMiddle);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    // Tab leaves the table instead of walking its cells.
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(theme::font(theme::FONT_SMALL));
    setItemDelegate(new RowDelegate(this));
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
    heads->setSectionsClickable(false);
    heads->setStretchLastSection(false);
}

void EntryTableView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = this->model())
        disconnect(old, &QAbstractItemModel::modelReset, this, nullptr);
    show_all_rows();
    QTableView::setModel(model);
    // A rebuild shows every row again, so that no row of the new list stays
    // hidden under an identifier the filter took out before.
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &EntryTableView::forget_hidden_rows);
    apply_columns();
}

EntryTableModel* EntryTableView::entry_model() const
{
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
        heads->setSectionResizeMode(c, c == EntryTableModel::LABEL_COLUMN ? QHeaderView::Stretch
                                                                          : QHeaderView::Interactive);
    }
}

void EntryTableView::hide_row(int index)
{
    if (!model() || index < 0 || index >= model()->rowCount() || isRowHidden(index))
        return;
    const auto i = static_cast<std::size_t>(index);
    if (hidden_.size() <= i)
        hidden_.resize(static_cast<std::size_t>(model()->rowCount()), 0);
    setRowHidden(index, true);
    hidden_[i] = 1;
    ++hidden_count_;
}

void EntryTableView::hide_rows(const std::vector<int>& indexes)
{
    if (!model())
        return;
    const int n = model()->rowCount();
    // A few rows: the plain way.
    constexpr std::size_t FEW = 32;
    if (indexes.size() <= FEW) {
        for (int index : indexes)
            hide_row(index);
        return;
    }
    // Hiding a row resizes its section to 0, and each resize makes the row
    // heading recount the positions of all rows. While the heading's sections
    // stretch, hiding only flags them; one resize pass in the fixed mode then
    // gives the hidden rows no height and keeps the others at theirs.
    // The flags first: when memory runs out for them, no row has changed.
    if (hidden_.size() < static_cast<std::size_t>(n))
        hidden_.resize(static_cast<std::size_t>(n), 0);
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Stretch);
    const bool ours = all_hidden_here();
    for (int index : indexes) {
        if (index < 0 || index >= n || hidden(index, ours))
            continue;
        setRowHidden(index, true);
        hidden_[static_cast<std::size_t>(index)] = 1;
        ++hidden_count_;
    }
    rows->setSectionResizeMode(QHeaderView::Fixed);
    {
        // Each resized section would tell the table, which queues the row and
        // looks up every queued row's place on its next timer: two steps per
        // hidden row, where one update of the scroll range and one repaint do.
        const QSignalBlocker quiet(rows);
        rows->resizeSections(QHeaderView::Fixed);
    }
    updateGeometries();
    viewport()->update();
}

void EntryTableView::show_row(int index)
{
    if (!model() || index < 0 || index >= model()->rowCount() || !isRowHidden(index))
        return;
    setRowHidden(index, false);
    const auto i = static_cast<std::size_t>(index);
    if (i < hidden_.size() && hidden_[i]) {
        hidden_[i] = 0;
        --hidden_count_;
    }
}

void EntryTableView::show_all_rows()
{
    if (hidden_count_ == 0 || !model())
        return;
    // Showing rows one by one costs a pass over all rows each. A row heading
    // that meets an empty model drops all its hidden sections at once; it is
    // then given the model again, and the table's selection back.
    QHeaderView* rows = verticalHeader();
    rows->setModel(nullptr);
    rows->setModel(model());
    rows->setSelectionModel(selectionModel());
    hidden_.clear();
    hidden_count_ = 0;
}

void EntryTableView::show_rows(const std::vector<int>& indexes)
{
    if (!model() || indexes.empty())
        return;
    // As many rows as are hidden, each hidden and named once: the whole set.
    const bool all = static_cast<int>(indexes.size()) == hidden_count_
                     && std::all_of(indexes.begin(), indexes.end(), [this](int i) {
                            return i >= 0 && static_cast<std::size_t>(i) < hidden_.size() && hidden_[static_cast<std::size_t>(i)];
                        });
    if (all) {
        show_all_rows();
        return;
    }
    for (int index : indexes)
        show_row(index);
}

// After a model reset: the model went through an empty table (see
// EntryTableModel::rebuild), so no row is hidden any more. For other models
// the rows still hidden are shown one by one.
void EntryTableView::forget_hidden_rows()
{
    const int n = model() ? model()->rowCount() : 0;
    for (std::size_t i = 0; i < hidden_.size() && static_cast<int>(i) < n; ++i) {
        if (hidden_[i] && isRowHidden(static_cast<int>(i)))
            setRowHidden(static_cast<int>(i), false);
    }
    hidden_.clear();
    hidden_count_ = 0;
}

bool EntryTableView::all_hidden_here() const
{
    return hidden_count_ == verticalHeader()->hiddenSectionCount();
}

bool EntryTableView::hidden(int index, bool ours) const
{
    if (!ours)
        return isRowHidden(index);
    const auto at = static_cast<std::size_t>(index);
    return at < hidden_.size() && hidden_[at];
}

bool EntryTableView::row_hidden(int index) const
{
    return isRowHidden(index);
}

std::vector<int> EntryTableView::shown_rows() const
{
    std::vector<int> out;
    if (!model())
        return out;
    const int n = model()->rowCount();
    out.reserve(static_cast<std::size_t>(std::max(0, n - verticalHeader()->hiddenSectionCount())));
    const bool ours = all_hidden_here();
    for (int i = 0; i < n; ++i) {
        if (!hidden(i, ours))
            out.push_back(i);
    }
    return out;
}

void EntryTableView::select_row(int index)
{
    if (!model() || index < 0 || index >= model()->rowCount())
        return;
    const QModelIndex cell = model()->index(index, 0);
    selectionModel()->setCurrentIndex(
        cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(cell);
}

int EntryTableView::selected_row() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace tolvex
