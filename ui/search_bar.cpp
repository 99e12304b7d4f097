/*
 * Searches an entry table's rows for the term in its field, either marking the matches in the
 * model or, with the filter on, hiding every other row; Enter or the next button then steps
 * through them. A SearchIndex reads row cells from the model and follows the model's reset and
 * change signals. After a model rebuild the search runs again, at once when the bar is open and
 * otherwise at the next open_bar. The second row sends its typed values with the current matches
 * to the apply-all callback. Running out of memory opens an error box, and whether the result is
 * kept or cleared depends on the step that failed.
 */
#include "ui/search_bar.h"

#include "core/model/bulk_apply.h"
#include "ui/caret_field.h"
#include "ui/dialogs.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <iterator>
#include <new>

namespace tolvex {

using namespace theme;

namespace {

// Theme colours are plain C strings, and stylesheet arguments need them as QString.
QString css(const char* c) { return QString::fromLatin1(c); }

// Dim small text on the panel's background; set_info later restyles the info label's colour.
QLabel* small_label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font(FONT_SMALL));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; }").arg(css(TEXT_DIM), css(BG_PANEL)));
    return label;
}

// A flat text field in FONT_UI, `fg` text and cursor on BG_INPUT, with a
// 4-pixel border, `chars` characters wide.
QLineEdit* field(const char* fg, int chars, QWidget* parent)
{
    auto* f = new CaretField(color(fg), parent);
    f->setFont(font(FONT_UI));
    f->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 4px solid %2; padding: 0px;"
                                    " selection-background-color: %3; selection-color: %4; }")
                         .arg(css(fg), css(BG_INPUT), css(ACCENT), css(BG_DARK)));
    // Width for `chars` zero digits plus the 4-pixel border on each side: with a 7-pixel '0', 28
    // characters give 28 × 7 + 8 = 204 pixels.
    f->setFixedWidth(QFontMetrics(f->font()).horizontalAdvance(QLatin1Char('0')) * chars + 2 * 4);
    return f;
}

QString button_style(const char* fg, const char* bg, int pad_x)
{
    // The two colours fill %1 and %2, and the second arg call fills the lowest place left, %3,
    // with the padding.
    return QStringLiteral("QPushButton { color: %1; background: %2; border: none; padding: 2px %3px; }")
        .arg(css(fg), css(bg))
        .arg(pad_x);
}

// A flat button without border, in FONT_SMALL, with a hand-shaped pointer.
QPushButton* flat_button(const QString& text, const char* fg, const char* bg, int pad_x, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFont(font(FONT_SMALL));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    // A click leaves the focus where it was, such as in the search field while typing.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(button_style(fg, bg, pad_x));
    return b;
}

QHBoxLayout* row_layout(QWidget* row, int above, int below)
{
    auto* layout = new QHBoxLayout(row);
    // There are no side margins or spacing, so every gap in a row comes from addSpacing; `above`
    // and `below` are the row's top and bottom margins.
    layout->setContentsMargins(0, above, 0, below);
    layout->setSpacing(0);
    return layout;
}

} // namespace

SearchBar::SearchBar(QWidget* parent, Dialogs& dialogs, EntryTableView* tree, SearchMode mode,
                     SelectFn on_select_cb, ApplyAllFn on_apply_all_cb)
    : QWidget(parent),
      mode_(mode),
      on_select_cb_(std::move(on_select_cb)),
      on_apply_all_cb_(std::move(on_apply_all_cb)),
      dialogs_(dialogs),
      info_color_(css(TEXT_DIM)),
      index_([this](std::size_t row, SearchIndex::CellWriter& out) {
          // With no model yet, a row gives the index no cells.
          if (EntryTableModel* m = model())
              m->search_cells(row, out);
      })
{
    setObjectName(QStringLiteral("searchBar"));
    fill_background(this, BG_PANEL);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    build_row1();
    build_row2();
    // The bar starts hidden, and open_bar shows it.
    QWidget::setVisible(false);
    // A null tree leaves the bar without a model until set_tree, and until then a search finds
    // nothing.
    if (tree)
        set_tree(tree);
}

void SearchBar::build_row1()
{
    auto* row = new QWidget(this);
    QHBoxLayout* line = row_layout(row, 3, 0);
    // Neighbouring margins add up (label 4/2, field 4/4, info 4/4, buttons 2/2).
    line->addSpacing(4);
    line->addWidget(small_label(QStringLiteral("  Search:"), row));
    line->addSpacing(2 + 4);
    entry_ = field(TEXT_MAIN, 28, row);
    entry_->setObjectName(QStringLiteral("searchField"));
    // eventFilter takes Enter, Escape and Tab from the field.
    entry_->installEventFilter(this);
    // Each edit searches again at once, in the current filter mode.
    connect(entry_, &QLineEdit::textChanged, this, [this] { _on_term_change(); });
    line->addWidget(entry_);
    line->addSpacing(4 + 4);
    info_lbl_ = small_label(QString(), row);
    info_lbl_->setObjectName(QStringLiteral("searchInfo"));
    // 12 characters wide; a longer count ("100000 matches") widens it rather than being cut.
    info_lbl_->setMinimumWidth(QFontMetrics(info_lbl_->font()).horizontalAdvance(QLatin1Char('0')) * 12);
    line->addWidget(info_lbl_);
    line->addSpacing(4 + 2);
    QPushButton* next_btn = flat_button(QStringLiteral("▼ F3"), TEXT_HEAD, BG_INPUT, 6, row);
    next_btn->setObjectName(QStringLiteral("searchNext"));
    connect(next_btn, &QPushButton::clicked, this, [this] { _next(); });
    line->addWidget(next_btn);
    line->addSpacing(2 + 2);
    filter_btn_ = flat_button(QStringLiteral("Filtern"), GOLD, BG_INPUT, 6, row);
    filter_btn_->setObjectName(QStringLiteral("searchFilter"));
    connect(filter_btn_, &QPushButton::clicked, this, [this] { _toggle_filter(); });
    line->addWidget(filter_btn_);
    line->addSpacing(2 + 2);
    QPushButton* close_btn = flat_button(QStringLiteral("✕"), WARN, BG_INPUT, 6, row);
    close_btn->setObjectName(QStringLiteral("searchClose"));
    connect(close_btn, &QPushButton::clicked, this, [this] { close_bar(); });
    line->addWidget(close_btn);
    line->addSpacing(2);
    // The stretch keeps the row's widgets packed to the left.
    line->addStretch(1);
    // layout() is the column made in the constructor, so row 1 must be added before row 2.
    layout()->addWidget(row);
}

void SearchBar::build_row2()
{
    row2_ = new QWidget(this);
    row2_->setObjectName(QStringLiteral("bulkRow"));
    QHBoxLayout* line = row_layout(row2_, 0, 3);
    QPushButton* apply_btn = flat_button(QStringLiteral("Apply to all matches"), BG_DARK, ACCENT2, 8, row2_);
    apply_btn->setObjectName(QStringLiteral("bulkApply"));
    line->addSpacing(4);
    QLabel* first = small_label(mode_ == SearchMode::Hull ? QStringLiteral("  New value for all matches:")
                                                         : QStringLiteral("  X for all matches:"),
                                row2_);
    first->setContentsMargins(0, 2, 0, 2);
    line->addWidget(first);
    // Only the fields of the bar's mode are created, and the apply methods check the others for
    // null.
    if (mode_ == SearchMode::Hull) {
        line->addSpacing(2 + 4);
        mass_var_ = field(ACCENT2, 10, row2_);
        mass_var_->setObjectName(QStringLiteral("bulkValue"));
        line->addWidget(mass_var_);
        line->addSpacing(4 + 6);
        line->addWidget(apply_btn);
        line->addSpacing(6);
        connect(apply_btn, &QPushButton::clicked, this, [this] { _apply_all_hull(); });
    } else {
        line->addSpacing(2 + 2);
        mass_x_ = field(ACCENT2, 8, row2_);
        mass_x_->setObjectName(QStringLiteral("bulkX"));
        line->addWidget(mass_x_);
        line->addSpacing(2 + 8);
        line->addWidget(small_label(QStringLiteral("Y:"), row2_));
        line->addSpacing(2 + 2);
        mass_y_ = field(GOLD, 8, row2_);
        mass_y_->setObjectName(QStringLiteral("bulkY"));
        line->addWidget(mass_y_);
        line->addSpacing(2 + 6);
        line->addWidget(apply_btn);
        line->addSpacing(6 + 4);
        line->addWidget(small_label(QStringLiteral("(Empty = do not change)"), row2_));
        line->addSpacing(4);
        connect(apply_btn, &QPushButton::clicked, this, [this] { _apply_all_comp(); });
    }
    line->addStretch(1);
    layout()->addWidget(row2_);
    // show_result shows this row only while the search has matches.
    row2_->hide();
}

void SearchBar::set_tree(EntryTableView* t)
{
    // Only the first non-null tree is taken; later calls change nothing.
    if (tree_ || !t)
        return;
    tree_ = t;
    // The model is looked up once: the index asks for it at every row.
    model_ = t->entry_model();
    EntryTableModel* m = model();
    // Without a model the index is never sized and no signal is connected.
    if (!m)
        return;
    index_.reset(static_cast<std::size_t>(m->rowCount()));
    // A model reset resizes the index to the new row count.
    connect(m, &QAbstractItemModel::modelReset, this,
            [this, m] { index_.reset(static_cast<std::size_t>(m->rowCount())); });
    // Cell changes make those rows be read again; colour changes do not.
    connect(m, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& top_left, const QModelIndex& bottom_right, const QList<int>& roles) {
                // An empty role list means that every role changed.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    index_.invalidate(static_cast<std::size_t>(top_left.row()),
                                      static_cast<std::size_t>(bottom_right.row()));
            });
    // after_rebuild brings the bar's hidden rows, marks and count in line with the rebuilt table.
    connect(m, &EntryTableModel::rebuilt, this, [this] { after_rebuild(); });
}

EntryTableModel* SearchBar::model() const
{
    // Null before set_tree, or when the tree gives no model.
    return model_.data();
}

QString SearchBar::var() const
{
    return entry_->text();
}

void SearchBar::open_bar(QWidget* before_widget)
{
    // The bar's place goes directly above before_widget, or to the bottom of the tab.
    QWidget* place = parentWidget();
    QWidget* tab = place ? place->parentWidget() : nullptr;
    if (auto* column = qobject_cast<QBoxLayout*>(tab ? tab->layout() : nullptr)) {
        const int before = before_widget ? column->indexOf(before_widget) : -1;
        const int at = column->indexOf(place);
        // The bar is already in place when it sits directly above before_widget, or when it is
        // last in the column and there is no before_widget.
        const bool placed = before >= 0 ? at == before - 1 : at == column->count() - 1;
        if (at >= 0 && !placed) {
            column->removeWidget(place);
            // before_widget's index is read again because removing the bar's row may shift it:
            // with the bar at 1 and before_widget at 4, removal leaves before_widget at 3, and
            // inserting at 3 puts the bar right above it; -1 appends.
            column->insertWidget(before >= 0 ? column->indexOf(before_widget) : -1, place);
        }
    }
    if (place)
        place->show();
    QWidget::setVisible(true);
    entry_->setFocus(Qt::ShortcutFocusReason);
    // With the old term selected, typing replaces it.
    entry_->selectAll();
    // A search that search_again deferred while the bar was closed runs now.
    if (search_pending_)
        refind();
}

void SearchBar::close_bar()
{
    _restore_hidden();
    filter_active_ = false;
    search_pending_ = false;
    style_filter_button();
    row2_->hide();
    QWidget::setVisible(false);
    hits_.clear();
    hit_idx_ = -1;
    set_info(QString());
    _clear_hl();
    // The keys go on to the table, so that the next arrow key or digit acts
    // at once; the hidden search field would otherwise keep nothing.
    if (tree_)
        tree_->setFocus(Qt::OtherFocusReason);
}

// Runs `step`; when it throws bad_alloc, an error box shows `text`, or the cleared-result message
// when changing() emptied the result on the way.
template <typename Step>
void SearchBar::unless_out_of_memory(const char* text, Step&& step)
{
    try {
        step();
        return;
    } catch (const std::bad_alloc&) {
    }
    if (result_cleared_)
        text = SEARCH_CLEARED_OUT_OF_MEMORY;
    // Reset so that the next failure starts from a kept result.
    result_cleared_ = false;
    dialogs_.error(QStringLiteral("Error"), QString::fromUtf8(text));
}

// Runs `change`; when it runs out of memory half-way, the result is emptied so that no
// half-applied result stays on display, and the exception goes on to unless_out_of_memory.
template <typename Change>
void SearchBar::changing(Change&& change)
{
    try {
        change();
    } catch (const std::bad_alloc&) {
        clear_result();
        throw;
    }
}

void SearchBar::clear_result()
{
    // Set first, so that the error box reports a cleared result even when the steps below fail.
    result_cleared_ = true;
    // The plain members are reset before any step that may need memory.
    hits_.clear();
    hit_idx_ = -1;
    filter_active_ = false;
    try {
        _restore_hidden();
        _clear_hl();
        style_filter_button();
        set_info(QString());
        row2_->hide();
    } catch (const std::bad_alloc&) {
        // Rows still hidden stay in hidden_items_: the next search or
        // closing the bar shows them.
    }
}

void SearchBar::_on_term_change()
{
    unless_out_of_memory(SEARCH_OUT_OF_MEMORY, [this] {
        // The search runs now, so nothing stays pending for open_bar.
        search_pending_ = false;
        find(filter_active_);
    });
}

void SearchBar::refind()
{
    // The rows changed under the last result: a search that fails clears it.
    unless_out_of_memory(SEARCH_CLEARED_OUT_OF_MEMORY, [this] {
        search_pending_ = false;
        // changing also covers split_unfiltered, which find runs before its own changing, so any
        // failure here empties the result.
        changing([this] { find(filter_active_); });
    });
}

std::vector<int> SearchBar::rows_without_filter() const
{
    std::vector<int> shown = shown_rows();
    if (hidden_items_.empty())
        return shown;
    // Both lists are in table order.
    std::vector<int> rows;
    rows.reserve(shown.size() + hidden_items_.size());
    // These are the rows a search covers as if the filter were off: shown rows 2 and 5 with hidden
    // rows 1, 3 and 4 give 1, 2, 3, 4, 5.
    std::merge(shown.begin(), shown.end(), hidden_items_.begin(), hidden_items_.end(), std::back_inserter(rows));
    return rows;
}

SearchIndex::Split SearchBar::split_unfiltered(const std::string& term)
{
    EntryTableModel* m = model();
    // The index follows the table's changes; a size that differs means rows
    // came or went without a rebuild: read them all again.
    if (m && index_.size() != static_cast<std::size_t>(m->rowCount()))
        index_.reset(static_cast<std::size_t>(m->rowCount()));
    // Searching these rows rather than only the shown ones lets a new term find rows that the
    // filter had hidden.
    return index_.split(term, rows_without_filter());
}

void SearchBar::find(bool filter)
{
    // Everything that needs memory of its own comes first: when it runs out
    // there, the bar, the marks and the rows shown stay as they were.
    const std::string term = search_term(var().toStdString());
    std::optional<SearchIndex::Split> parts;
    // Without a model the term is treated as empty.
    if (!term.empty() && model())
        parts = split_unfiltered(term);
    changing([&] {
        filter_active_ = filter;
        style_filter_button();
        // The old filter's rows come back and the old marks go before the new ones are set.
        _restore_hidden();
        _clear_hl();
        if (!parts) {
            // An empty term: all rows shown; the filter keeps the last result on display.
            if (!filter) {
                hits_.clear();
                hit_idx_ = -1;
                set_info(QString());
                row2_->hide();
            }
            return;
        }
        hits_ = std::move(parts->matches);
        // A value of -1 makes the next step go to the first match.
        hit_idx_ = -1;
        // With the filter on, the other rows are hidden and the matches are not marked; without
        // it, the matches are marked and every row stays shown.
        if (filter) {
            hidden_items_ = std::move(parts->others);
            tree_->hide_rows(hidden_items_);
        } else {
            model()->set_search_hits(hits_);
        }
        show_result();
    });
}

void SearchBar::show_result()
{
    if (hits_.empty()) {
        // "No matches" still counts as a shown result for showing_result.
        set_info(QStringLiteral("No matches"), WARN);
        row2_->hide();
    } else {
        set_info(QStringLiteral("%1 matches").arg(hits_.size()), ACCENT2);
        row2_->show();
    }
}

void SearchBar::_next()
{
    unless_out_of_memory(NEXT_MATCH_OUT_OF_MEMORY, [this] { step_next(); });
}

void SearchBar::step_next()
{
    if (hits_.empty() || !model())
        return;
    // Wraps around: with 3 matches, a hit_idx_ of -1 gives 0, and 2 gives (2 + 1) % 3 = 0.
    const int at = static_cast<int>((static_cast<std::size_t>(hit_idx_ + 1)) % hits_.size());
    const int row = hits_[static_cast<std::size_t>(at)];
    // Matches are redone at every rebuild; a row that is gone is still never selected.
    if (row < 0 || row >= model()->rowCount()) {
        // The index still moves on, so the next press tries the following match.
        hit_idx_ = at;
        return;
    }
    // The match counts as reached once its entry is loaded.
    const QString info = QStringLiteral("%1 / %2").arg(at + 1).arg(hits_.size());
    tree_->select_row(row);
    if (on_select_cb_)
        on_select_cb_(row);
    // Set only after the selection and the callback, so that if either throws, the counter stays
    // on the previous match.
    hit_idx_ = at;
    set_info(info, ACCENT2);
}

void SearchBar::_toggle_filter()
{
    // Runs the search again with the filter switched; with an empty term, turning the filter on
    // hides nothing.
    unless_out_of_memory(FILTER_OUT_OF_MEMORY, [this] { find(!filter_active_); });
}

void SearchBar::style_filter_button()
{
    // When on, dark text on gold; when off, gold text on the input background.
    filter_btn_->setStyleSheet(filter_active_ ? button_style(BG_DARK, GOLD, 6) : button_style(GOLD, BG_INPUT, 6));
}

void SearchBar::_restore_hidden()
{
    if (hidden_items_.empty())
        return;
    // The table keeps every row in identifier order; showing a row puts it
    // back between its neighbours ("10" after "9").
    if (tree_)
        tree_->show_rows(hidden_items_);
    // Cleared only after the rows are shown again, so a failure in show_rows leaves them listed
    // for the next restore.
    hidden_items_.clear();
}

void SearchBar::_clear_hl()
{
    if (EntryTableModel* m = model())
        m->clear_search_hits();
}

std::vector<int> SearchBar::shown_rows() const
{
    // Without a tree there are no rows.
    return tree_ ? tree_->shown_rows() : std::vector<int>();
}

void SearchBar::_apply_all_hull()
{
    // The current matches: with the filter on exactly the rows it shows.
    if (hits_.empty())
        return;
    // A missing field reads as an empty text.
    const BulkInput in = read_bulk_hull(mass_var_ ? mass_var_->text().toStdString() : std::string());
    if (!in.ok()) {
        // A value that does not parse opens an error box, and nothing is applied.
        dialogs_.error(QString::fromStdString(in.title), QString::fromStdString(in.text));
        return;
    }
    // Hull mode sends one value and no X or Y.
    if (on_apply_all_cb_)
        on_apply_all_cb_(SearchMode::Hull, hits_, in.hull, std::nullopt, std::nullopt);
}

void SearchBar::_apply_all_comp()
{
    if (hits_.empty())
        return;
    const BulkInput in = read_bulk_comp(mass_x_ ? mass_x_->text().toStdString() : std::string(),
                                        mass_y_ ? mass_y_->text().toStdString() : std::string());
    // read_bulk_comp gives an error box, a note box or values, and both box cases apply nothing.
    if (in.box == BulkInput::Box::Error) {
        dialogs_.error(QString::fromStdString(in.title), QString::fromStdString(in.text));
        return;
    }
    if (in.box == BulkInput::Box::Note) {
        dialogs_.information(QString::fromStdString(in.title), QString::fromStdString(in.text));
        return;
    }
    // X and Y go on as read_bulk_comp gave them, and the hull value stays empty.
    if (on_apply_all_cb_)
        on_apply_all_cb_(SearchMode::Comp, hits_, std::nullopt, in.x, in.y);
}

void SearchBar::set_info(const QString& text, const char* c)
{
    // A null colour keeps the last one, so set_info(QString()) clears the text in the colour of
    // the previous message.
    if (c)
        info_color_ = css(c);
    info_lbl_->setText(text);
    info_lbl_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; }").arg(info_color_, css(BG_PANEL)));
}

void SearchBar::after_rebuild()
{
    // The rebuild showed every row again and dropped all marks.
    hidden_items_.clear();
    hits_.clear();
    hit_idx_ = -1;
    // If nothing was on display, the count and the apply row go; otherwise the search runs again
    // on the new rows.
    if (!showing_result()) {
        set_info(QString());
        row2_->hide();
        return;
    }
    search_again();
}

bool SearchBar::showing_result() const
{
    // A result is on display when the count label has text and the term is not empty.
    return !info_lbl_->text().isEmpty() && !search_term(var().toStdString()).empty();
}

void SearchBar::search_again()
{
    if (!showing_result())
        return;
    // A closed bar defers the search, and open_bar runs it.
    if (is_open())
        refind();
    else
        search_pending_ = true;
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == entry_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter steps to the next match instead of reaching the field.
            _next();
            return true;
        case Qt::Key_Escape:
            // Escape closes the bar, which gives the focus to the table.
            close_bar();
            return true;
        case Qt::Key_Tab:
            return true;  // the focus stays in the search field
        default:
            break;
        }
    }
    // Every other key and object goes on as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvex
