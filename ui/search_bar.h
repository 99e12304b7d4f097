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
// A closed bar searches nothing: when it still showed a result as it was
// hidden, it searches the rows with its term when it is opened again.
//
// Its parts carry object names: "searchField", "searchInfo", "searchNext",
// "searchFilter", "searchClose", "bulkRow", "bulkValue" (ship hulls), "bulkX"
// and "bulkY" (components), "bulkApply".

#include "core/model/numbers.h"
#include "core/views/search_match.h"

#include <QPointer>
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
    // its text selected. The term stays and no search runs, unless rows
    // changed while the bar was hidden with a result on display: then it
    // searches (or filters) the rows with its term.
    void open_bar(QWidget* before_widget = nullptr);
    // Closes the bar: all rows back, filter off, no matches, no marks, empty
    // info text. The term stays; the table keeps its selection and takes the
    // keyboard focus. (QWidget's hide() only hides it.)
    void close_bar();
    // Shown by open_bar and not hidden since, whether its tab is in front or not.
    bool is_open() const { return !isHidden(); }

    // Steps to the next match (wrapping), selects it and calls on_select_cb.
    // When memory runs out there, an error box; the step is not counted.
    void _next();
    // After the rows' values changed in place: a bar that shows the result
    // of a term marks, or filters, the rows that match now; a closed one
    // does so when it is opened.
    void search_again();

    // The matches of the last search or filter, in table order.
    const std::vector<int>& hits() const { return hits_; }
    // Position in hits() of the match last stepped to; -1 before the first step.
    int hit_index() const { return hit_idx_; }
    bool filter_active() const { return filter_active_; }
    // Rows the filter took out, in table order; empty while the filter is off.
    const std::vector<int>& hidden_rows() const { return hidden_items_; }
    // Rows that the table shows now, top to bottom.
    std::vector<int> shown_rows() const;
    QString var() const;  // the search term as typed
    QString info_color() const { return info_color_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_row1();
    void build_row2();
    // A new term: searches, or filters with the filter on. Memory that runs
    // out leaves the last result (an error box says so).
    void _on_term_change();
    // Searches the rows again for a result on display; memory that runs out
    // clears the result (rows all shown, none marked, filter off).
    void refind();
    // Turns the filter on or off and shows the result of the term.
    void _toggle_filter();
    // Reads the term's matches over every row the filter may take out, then
    // shows them: with `filter` only the matches, else every row with the
    // matches marked. An empty term shows all rows; with the filter on the
    // last result stays on display. Throws std::bad_alloc with nothing
    // changed when memory runs out before the rows change, and clears the
    // result when it runs out while they change.
    void find(bool filter);
    void step_next();
    std::vector<int> rows_without_filter() const;
    SearchIndex::Split split_unfiltered(const std::string& term);
    // Runs `step`; when memory runs out in it, an error box with `text`,
    // or with the cleared-result text when the step cleared the result.
    template <typename Step> void unless_out_of_memory(const char* text, Step&& step);
    // Runs `change` (which changes what the bar and the table show); when
    // memory runs out there, clears the result and throws on.
    template <typename Change> void changing(Change&& change);
    // No matches, no marks, all rows shown, filter off, empty info text.
    void clear_result();
    // Puts the rows the filter took out back, in row order.
    void _restore_hidden();
    // Removes every "search_hit" mark.
    void _clear_hl();
    // The bulk row's button: read the field(s), then hand the current
    // matches to on_apply_all_cb. Nothing happens without matches.
    void _apply_all_hull();
    void _apply_all_comp();
    // The info text; its colour stays when no colour is given.
    void set_info(const QString& text, const char* color = nullptr);
    void show_result();  // info text and bulk row after a search or filter
    void style_filter_button();
    void after_rebuild();
    // The info text shows the result of a term that is still in the field.
    bool showing_result() const;
    EntryTableModel* model() const;

    EntryTableView* tree_ = nullptr;
    // The table's model when the table was set; null once it is gone.
    QPointer<EntryTableModel> model_;
    const SearchMode mode_;
    SelectFn on_select_cb_;
    ApplyAllFn on_apply_all_cb_;
    Dialogs& dialogs_;
    std::vector<int> hits_;
    int hit_idx_ = -1;
    bool filter_active_ = false;
    std::vector<int> hidden_items_;
    // Rows changed while the bar was closed with a result on display.
    bool search_pending_ = false;
    // Set by clear_result while a step runs out of memory.
    bool result_cleared_ = false;
    QString info_color_;
    SearchIndex index_;

    QLineEdit* entry_ = nullptr;  // the search field
    QLabel* info_lbl_ = nullptr;
    QPushButton* filter_btn_ = nullptr;
    QWidget* row2_ = nullptr;  // the bulk row
    // Bulk fields: mass_var_ (mode Hull), mass_x_ and mass_y_ (mode Comp).
    QLineEdit* mass_var_ = nullptr;
    QLineEdit* mass_x_ = nullptr;
    QLineEdit* mass_y_ = nullptr;
};

} // namespace tolvex
