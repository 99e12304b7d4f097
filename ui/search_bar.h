#pragma once
// The search bar of an entry tab: a search field that marks the matching rows
// of its table as the user types, steps from match to match, can filter the
// table down to the matches, and a second row (the bulk row) that gives one
// value to all matches.
//
// Table rebuilds: a rebuild replaces every row, so the bar never keeps rows
// of the old table. When it was showing the result of a term, it searches
// again (or filters again, with the filter on) over the new rows; otherwise
// it forgets its matches. Stepping therefore never reaches a row that is gone.

#include "core/model/numbers.h"
#include "core/views/search_match.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvex {

class Dialogs;
class EntryTableModel;
class EntryTableView;

// Which list the bar's table shows: chooses the bulk row and its operation.
enum class SearchMode : unsigned char { Hull, Comp };

class SearchBar : public QWidget {
    Q_OBJECT
public:
    // Called with the row (the entry's index) when the bar steps to a match.
    using SelectFn = std::function<void(int row)>;
    // The bulk apply: mode, the rows (entry indexes, in table order), the
    // ship hull value (mode Hull) or the X and Y values, each
    // absent when not given (mode Comp).
    using ApplyAllFn = std::function<void(SearchMode mode, const std::vector<int>& rows,
                                          std::optional<Whole> hull_val, std::optional<double> x_val,
                                          std::optional<double> y_val)>;

    // `parent` is the place of the bar inside its entry tab; open_bar() puts that
    // place above the tab's main area. Boxes go through `dialogs`. The table
    // may be given later with set_tree. Builds both rows; shows nothing.
    SearchBar(QWidget* parent, Dialogs& dialogs, EntryTableView* tree = nullptr,
              SearchMode mode = SearchMode::Hull, SelectFn on_select_cb = {},
              ApplyAllFn on_apply_all_cb = {});

    // The table the bar searches and filters (one only, set once).
    void set_tree(EntryTableView* tree);

    // Shows the bar directly above `before_widget` (a widget of the tab) or,
    // without it, at the bottom of the tab; focus to the search field with
    // its text selected. The term stays and no search runs.
    void open_bar(QWidget* before_widget = nullptr);
    // Closes the bar: all rows back, filter off, no matches, no marks, empty
    // info text. The term stays; the table keeps its selection and takes the
    // keyboard focus. (QWidget's hide() only hides it.)
    void close_bar();

    // Runs _apply_filter with the filter on, else _search.
    void _on_term_change();
    // Marks the shown rows that match the term and counts them.
    void _search();
    // Steps to the next match (wrapping), selects it and calls on_select_cb.
    void _next();
    void _toggle_filter();
    // Shows all rows, then takes out every row that does not match. With an
    // empty term all rows stay and the last result stays on display.
    void _apply_filter();
    // Puts the rows the filter took out back, in row order.
    void _restore_hidden();
    // Removes every "search_hit" mark.
    void _clear_hl();

    // Rows that the table shows now, top to bottom.
    std::vector<int> shown_rows() const;
    // The bulk row's button: read the field(s), then hand the current
    // matches to on_apply_all_cb. Nothing happens without matches.
    void _apply_all_hull();
    void _apply_all_comp();

    QString var() const;  // the search term as typed
    QString info_color() const { return _info_color; }

    // ---- Members ------------------------------------------------------
    EntryTableView* tree = nullptr;
    SearchMode mode;
    SelectFn on_select_cb;
    ApplyAllFn on_apply_all_cb;
    // Rows that matched the last search or filter, in table order.
    std::vector<int> _hits;
    // Position in _hits of the match last stepped to; -1 before the first step.
    int _hit_idx = -1;
    bool _filter_active = false;
    // Rows the filter took out, in table order; empty while the filter is off.
    std::vector<int> _hidden_items;

    QLineEdit* entry = nullptr;  // the search field
    QLabel* info_lbl = nullptr;
    QPushButton* next_btn = nullptr;
    QPushButton* filter_btn = nullptr;
    QPushButton* close_btn = nullptr;
    QWidget* row2 = nullptr;  // the bulk row
    // Bulk fields: mass_var (mode Hull), mass_x and mass_y (mode Comp).
    QLineEdit* mass_var = nullptr;
    QLineEdit* mass_x = nullptr;
    QLineEdit* mass_y = nullptr;
    QPushButton* apply_btn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_row1();
    void build_row2();
    // The info text; its colour stays when no colour is given.
    void set_info(const QString& text, const char* color = nullptr);
    void show_result();  // info text and bulk row after a search or filter
    void style_filter_button();
    void after_rebuild();
    EntryTableModel* model() const;
    SearchIndex::Split split_shown(const std::string& term);

    Dialogs& dialogs_;
    QString _info_color;
    SearchIndex index_;
};

} // namespace tolvex
