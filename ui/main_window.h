#pragma once
// The program's one top-level window: it owns the entry lists, the folder and
// factor fields, the status line and every widget, and runs every command.

#include "core/session.h"
#include "ui/dialogs.h"
#include "ui/progress_display.h"
#include "ui/theme.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QGridLayout;
class QLabel;
class QMenuBar;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tolvex {

class CompTableModel;
class ConflictDialog;
class EntryTableView;
class FactorCombo;
class DetailPanel;
class HullTableModel;
class ReportPane;
class SizePreviewCanvas;
class SearchBar;
enum class SearchMode : unsigned char;

class TolvexModTool : public QMainWindow {
    Q_OBJECT
public:
    // Without `dialogs` the window shows the toolkit's own boxes and choosers.
    // `config_file` is the settings file that the window reads at start and
    // after each analysis, writes and deletes; tests pass one of their own.
    explicit TolvexModTool(std::unique_ptr<Dialogs> dialogs = nullptr,
                           const QString& config_file = default_config_file(), QWidget* parent = nullptr);
    ~TolvexModTool() override;

    Dialogs& dialogs() { return *_dialogs; }
    // The entry lists and the commands over them; every change of the
    // entries reaches the tables through it.
    Session& session() { return *session_; }
    const Session& session() const { return *session_; }
    // What Analyze, Save and Save as tell about their progress; by default
    // a progress dialog for work that takes long. Tests put their own.
    ProgressDisplay& progress_display() { return *_progress; }
    void set_progress_display(std::unique_ptr<ProgressDisplay> display) { _progress = std::move(display); }

    // The program's settings file: "tolvex_mod_config.json" beside the
    // program, or in the per-user configuration folder when the program's
    // folder cannot be written (core/settings_location.h); fixed at the
    // first call.
    static QString default_config_file();
    // The settings file of this window.
    const QString CONFIG_FILE;

    // The six folder and factor values, as the fields show them. They are also
    // the six settings of the settings file.
    QString src_path() const;
    void set_src_path(const QString& text);
    QString dst_path() const;
    void set_dst_path(const QString& text);
    QString hull_frac() const;
    void set_hull_frac(const QString& text);
    QString hull_custom() const;
    void set_hull_custom(const QString& text);
    QString comp_frac() const;
    void set_comp_frac(const QString& text);
    QString comp_custom() const;
    void set_comp_custom(const QString& text);

    // Text and colour (palette value, "#rrggbb") of the status line.
    QString status_text() const;
    QString status_color() const { return _status_color; }

    // ---- State --------------------------------------------------------
    // Entries shown in the two detail panels.
    std::optional<int> _hull_selected_idx;
    std::optional<int> _comp_selected_idx;

    // ---- Widgets ------------------------------------------------------
    QLineEdit* src_entry = nullptr;
    QLineEdit* dst_entry = nullptr;
    QPushButton* src_browse = nullptr;  // the "…" buttons of the path box
    QPushButton* dst_browse = nullptr;
    FactorCombo* hull_frac_box = nullptr;
    QLineEdit* hull_custom_entry = nullptr;
    FactorCombo* comp_frac_box = nullptr;
    QLineEdit* comp_custom_entry = nullptr;
    QLabel* status_lbl = nullptr;
    // At the right end of the status line's row, after an analysis in which
    // data files gave no entries because they could not be read: "⚠ {n} data
    // files could not be read – show"; a click lists them. Hidden otherwise.
    QPushButton* unread_line = nullptr;
    QTabWidget* nb = nullptr;  // tab 0 overview, 1 ship hulls, 2 components
    std::array<ReportPane*, 2> ov_panels{};  // overview panes: ship hulls, components

    // Entry tabs: tab frame, main area (table and detail panel), table, and
    // the places that the search bar and the detail panel fill.
    QWidget* _hull_tab = nullptr;
    QWidget* _hull_main = nullptr;
    QWidget* _hull_search_slot = nullptr;
    QWidget* _hull_detail_slot = nullptr;
    EntryTableView* hull_tree = nullptr;
    HullTableModel* hull_model = nullptr;
    QWidget* _comp_tab = nullptr;
    QWidget* _comp_main = nullptr;
    QWidget* _comp_search_slot = nullptr;
    QWidget* _comp_detail_slot = nullptr;
    EntryTableView* comp_tree = nullptr;
    CompTableModel* comp_model = nullptr;
    // The search bars of the two entry tabs.
    SearchBar* hull_search = nullptr;
    SearchBar* comp_search = nullptr;

    // Detail panels, with their widgets named as the window's own.
    DetailPanel* hull_panel = nullptr;
    QLabel* hull_sel_lbl = nullptr;
    QLabel* hull_sel_orig = nullptr;
    QLineEdit* hull_edit_entry = nullptr;
    SizePreviewCanvas* hull_canvas = nullptr;
    DetailPanel* comp_panel = nullptr;
    QLabel* comp_sel_lbl = nullptr;
    QLabel* comp_sel_xorig = nullptr;
    QLabel* comp_sel_yorig = nullptr;
    QLineEdit* comp_entry_x = nullptr;
    QLineEdit* comp_entry_y = nullptr;
    SizePreviewCanvas* comp_canvas = nullptr;

    // ---- Operations ---------------------------------------------------
    // Sets the status line; the message stays until the next one.
    void _status(const QString& msg, const char* color = theme::TEXT_DIM);
    void _status(const std::string& msg, const char* color = theme::TEXT_DIM);

    // Replaces the whole text of overview pane idx (0 ship hulls, 1 components).
    // The pane keeps the UTF-8 text; a report passed as a temporary is moved
    // in, not copied.
    void _set_ov(int idx, const QString& text);
    void _set_ov(int idx, std::string text);
    // Both overview panes from the current lists, ship hulls first.
    void _rewrite_overview();

    // Entry tables: rebuild both from the lists.
    void _refresh_trees();

    // ---- Detail panels (editing one entry) ----------------------------
    // Row-selection handlers: load the selected row's entry; nothing when no
    // row is selected.
    void _hull_on_select();
    void _comp_on_select();
    // Show entry idx in the panel and remember it as the panel's entry;
    // focus into its (first) field with all text selected. Nothing when idx
    // names no entry.
    void _hull_load_entry(int idx);
    void _comp_load_entry(int idx);
    // Apply the fields to the selected entry. Nothing while no entry is
    // selected; a bad text gives an "Error" box and changes nothing.
    void _hull_apply();
    void _comp_apply();
    // Up or Down from a value field: focus to the table and select the row
    // above or below the selected one among the shown rows (the first shown
    // row when none is selected). Always returns true: the key is consumed.
    enum class Direction { up, down };
    bool _entry_arrow(EntryTableView* table, Direction direction);

    // Size previews: empty state, drawings, and the live updates that redraw
    // from the fields' texts.
    void _hull_draw_empty();
    void _comp_draw_empty();
    void _hull_draw(Whole orig, std::optional<Whole> new_val);
    void _comp_draw(std::optional<double> x_orig, std::optional<double> y_orig,
                    std::optional<double> x_new, std::optional<double> y_new);
    void _hull_preview_update();
    void _comp_preview_update();

    // The matching files of the source folder; nothing after an error box.
    std::optional<DataFiles> _find_files();
    void _analyse();
    // The box that names the data files of the last analysis that could not
    // be read, each with its reason.
    void _show_unread_files();

    // The factor of one factor row; nothing after an "Invalid factor" box.
    std::optional<double> _get_factor(const QString& frac, const QString& custom, const char* label);
    void _preview();
    void _recalc();
    void _reset_values();

    void _save();
    void _save_as();
    void _do_save(const QString& dst);

    // ---- Settings file (main_window_settings.cpp) ----------------------
    // The six settings as the fields show them.
    Settings _settings() const;
    // Ctrl+S and File → Save config: writes CONFIG_FILE.
    void _save_config();
    // Last step of construction: the six settings from CONFIG_FILE, if it can
    // be read; every failure is ignored.
    void _load_config_silent();
    // File → Load config: settings from a chosen file, and its overrides when
    // entries are loaded.
    void _load_config();
    // Sets the six fields from the document in order; stops at a field that
    // is not a text and gives the reason.
    std::optional<std::string> _apply_cfg_settings(const ParsedSettings& cfg);
    // Matches the document's overrides against the entries (the tables
    // show the result) and opens the conflict dialog when there are
    // conflicts. Gives the reason when matching stopped (then no dialog).
    std::optional<std::string> _apply_cfg_overrides(const ParsedSettings& cfg);
    // File → Reset config: fields reset, file deleted, every entry "new".
    void _reset_config();
    // Opens the conflict dialog and returns at once.
    void _show_conflict_dialog(std::vector<ConflictRecord> conflicts);
    // The open conflict dialog, if any.
    QPointer<ConflictDialog> _conflict_dialog;

    // Help windows and search bar commands.
    void _show_help();
    void _show_about();
    void _open_search();
    void _search_next();
    // Bulk apply (the search bars' apply operation): sets the value, or X
    // and Y where given, on the entries `rows` of that tab's list, marks
    // them as set by hand and normal, updates their rows, redraws both
    // overview panes and reports "{count} entries changed.".
    void _mass_apply(SearchMode mode, const std::vector<int>& rows, std::optional<Whole> hull_val,
                     std::optional<double> x_val, std::optional<double> y_val);

    // ---- Undo and redo (main_window_history.cpp) -----------------------
    // Edit → Undo and Redo, and their keys: the session's last step taken
    // back, or the last undone brought again; the tables, both overview
    // reports, the detail panels, the search marks and the status line
    // ("Undone: Preview") show the result. Nothing when there is no step.
    void _undo();
    void _redo();
    // "Undo {step}" and "Redo {step}" of the Edit menu, disabled without one.
    QAction* undo_action = nullptr;
    QAction* redo_action = nullptr;

protected:
    // The first showing fits the window into its screen (_fit_to_screen).
    void showEvent(QShowEvent* event) override;

private:
    // Opens at 1280 × 860 where that fits the screen's free area; otherwise
    // shrunk to it (never below 900 × 600) and moved inside it.
    void _fit_to_screen();
    bool _placed = false;

    void _build_menu();
    // The Edit menu, and its keys in every window but modal ones: Ctrl+Z,
    // Ctrl+Shift+Z and Ctrl+Y (a text field keeps them for its own typing).
    void _build_edit_menu(QMenuBar* bar);
    // The same keys in a modal window, which blocks the window's own.
    void _bind_edit_keys(QWidget* window);
    void _travel(bool undo);
    // The Edit menu's items follow the session's history.
    void _history_changed();
    // Ctrl+S in `window`, in the given context, and with `search_keys` Ctrl+F
    // and F3 as well. The window's own are application-wide. A modal window
    // blocks them and binds Ctrl+S of its own, but not the search keys: the
    // search bar would open behind it, out of reach.
    void _bind_program_keys(QWidget* window, Qt::ShortcutContext context, bool search_keys);
    // After a command changed entry values: the panels show their entries
    // anew (label, originals, fields, size preview); the focus stays.
    void _reload_detail_panels();
    // Shows entry `idx` of that list in its panel, with its size preview.
    void _show_entry(EntryKind kind, std::size_t idx);
    void _build_ui();
    void _build_tab_overview();
    void _build_tab_hulls();
    void _build_tab_comps();
    // The detail panels in their slots, with the keys of tables and fields.
    void _build_hull_detail();
    void _build_comp_detail();
    // After an analysis replaced the lists: a panel whose remembered index no
    // longer names the entry it shows is cleared.
    void _check_detail_entries();
    // The search bar of an entry tab, in its place above the tab's main area.
    SearchBar* _build_search_bar(SearchMode mode, QWidget* slot, EntryTableView* tree);

    // Grid row `row` of the path box: label, text field, "…" button.
    QLineEdit* _path_row(QWidget* box, QGridLayout* grid, const QString& label, int row,
                         QPushButton** browse);
    // Grid row `row` of the factor box: label, drop-down, "or:", custom field, hint.
    void _factor_row(QWidget* box, QGridLayout* grid, const QString& label, int row,
                     FactorCombo** frac, QLineEdit** custom);

    // The analysis guard: true (after the "Note" box) when there are no entries.
    bool _no_entries();

    // Both factors of the factor box, or nothing after their error boxes.
    struct Factors {
        double hull;
        double comp;
    };
    std::optional<Factors> _read_factors();

    // The tables follow every change of the session's entries.
    void _entries_changed(const EntryChange& change);

    std::unique_ptr<Dialogs> _dialogs;
    std::unique_ptr<ProgressDisplay> _progress;
    QString _status_color;
    std::shared_ptr<Session> session_;
};

} // namespace tolvex
