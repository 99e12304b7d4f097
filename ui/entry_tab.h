#pragma once
// An entry tab: a hidden search slot on top, below it the main area with the
// table, its own vertical scrollbar and the detail slot at the right edge.

class QScrollBar;
class QWidget;

namespace tolvex {

class EntryTableModel;
class EntryTableView;

struct EntryTabParts {
    QWidget* tab = nullptr;              // the tab frame, background BG_DARK
    QWidget* search_slot = nullptr;      // top of the tab, hidden, empty, with a vertical layout
    QWidget* main = nullptr;             // the main area, background BG_DARK
    EntryTableView* table = nullptr;     // the table, showing `model`
    QWidget* detail_slot = nullptr;      // right edge of the main area, empty, with a vertical layout
    QScrollBar* scrollbar = nullptr;     // the table's vertical scrollbar beside it
};

// Builds one entry tab around `model`. The tab is created with `parent`
// (usually added to the notebook by the caller).
EntryTabParts build_entry_tab(EntryTableModel* model, QWidget* parent = nullptr);

} // namespace tolvex
