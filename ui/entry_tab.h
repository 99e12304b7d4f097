#pragma once
// An entry tab, one for each kind of entry (ship hulls, components): a hidden
// search slot on top, below it the main area with the table, its own
// vertical scrollbar and the detail panel at the right edge. The tab owns its
// table model, view, search bar and detail panel and binds their keys; it
// loads an entry into the panel and keeps the size preview. Applying the
// panel's fields and the bulk apply are the window's commands, handed in.

#include "core/session.h"
#include "ui/search_bar.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollBar;

namespace tolvex {

class DetailPanel;
class Dialogs;
class EntryTableModel;
class EntryTableView;

class EntryTab : public QWidget {
    Q_OBJECT
public:
    // The window's commands that the tab's keys and buttons run.
    struct Commands {
        std::function<void()> apply;                // Enter in a field, "Apply"
        SearchBar::ApplyAllFn apply_to_matches;     // the search bar's bulk row
    };

    // The tab shows the list of `kind` of `session`, which it keeps alive for
    // as long as its table reads the list. Boxes go through `dialogs`.
    EntryTab(EntryKind kind, std::shared_ptr<Session> session, Dialogs& dialogs, Commands commands,
             QWidget* parent = nullptr);
    ~EntryTab() override;

    EntryKind kind() const { return kind_; }
    EntryTableModel* model() const { return model_.get(); }
    EntryTableView* table() const { return table_; }
    QScrollBar* scrollbar() const { return scrollbar_; }
    SearchBar* search_bar() const { return search_bar_; }
    DetailPanel* panel() const { return panel_; }

    // The entry that the panel shows, by its index; none before the first.
    std::optional<int> selected() const { return selected_; }

    // Row-selection handler: loads the selected row's entry; nothing when no
    // row is selected.
    void on_select();
    // Shows entry idx in the panel and remembers it as the panel's entry;
    // focus into its (first) field with all text selected. Nothing when idx
    // names no entry.
    void load_entry(int idx);
    // After a command changed entry values: the panel shows its entry anew
    // (label, originals, fields, size preview); the focus stays.
    void reload_entry();
    // After the lists were replaced: when the remembered index no longer
    // names the entry the panel shows, the panel starts over.
    void check_entry();
    // The size preview: empty, or the stored values of the panel's entry.
    void draw_empty();
    void draw_stored();

    // Ctrl+F and F3 on this tab: opens the search bar above the main area,
    // steps to the next match (nothing while the bar is closed).
    void open_search();
    void search_next();

private:
    void build_frame();
    void build_detail(Commands commands);
    void show_detail(EntryDetail detail);
    // The live size preview, redrawn from the fields' texts.
    void preview_update();
    // Up or Down from a value field: focus to the table and select the row
    // above or below the selected one among the shown rows (the first shown
    // row when none is selected). Always true: the key is consumed.
    enum class Direction { Up, Down };
    bool step(Direction direction);

    const EntryKind kind_;
    // Declared before the model: the list it reads outlives it.
    std::shared_ptr<Session> session_;
    std::unique_ptr<EntryTableModel> model_;
    QWidget* search_slot_ = nullptr;
    QWidget* main_ = nullptr;
    EntryTableView* table_ = nullptr;
    QScrollBar* scrollbar_ = nullptr;
    QWidget* detail_slot_ = nullptr;
    SearchBar* search_bar_ = nullptr;
    DetailPanel* panel_ = nullptr;
    std::optional<int> selected_;
};

} // namespace tolvex
