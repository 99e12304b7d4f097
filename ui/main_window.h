#pragma once
// The program's one top-level window: the header, the path box, the factor
// box, the status line, the menus and the notebook with the overview and the
// two entry tabs. It runs every command over the session, which owns the
// entry lists.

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
#include <new>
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

class ConflictDialog;
class EntryTab;
class FactorCombo;
class ReportPane;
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

    Dialogs& dialogs() { return *dialogs_; }
    // The entry lists and the commands over them; every change of the
    // entries reaches the tables through it.
    Session& session() { return *session_; }
    const Session& session() const { return *session_; }
    // What Analyze, Save and Save as tell about their progress; by default
    // a progress dialog for work that takes long. Tests put their own.
    ProgressDisplay& progress_display() { return *progress_; }
    void set_progress_display(std::unique_ptr<ProgressDisplay> display) { progress_ = std::move(display); }

    // The program's settings file: "tolvex_mod_config.json" beside the
    // program, or in the per-user configuration folder when the program's
    // folder cannot be written (core/settings/settings_location.h); fixed at the
    // first call.
    static QString default_config_file();

    // The six folder and factor values, as the fields show them. They are also
    // the six settings of the settings file.
    QString setting(SettingField field) const;
    void set_setting(SettingField field, const QString& text);

    // Text and colour (palette value, "#rrggbb") of the status line.
    QString status_text() const;
    QString status_color() const { return status_color_; }
    // Sets the status line; the message stays until the next one.
    void _status(const QString& msg, const char* color = theme::TEXT_DIM);
    void _status(const std::string& msg, const char* color = theme::TEXT_DIM);

    // The open conflict dialog, if any.
    ConflictDialog* conflict_dialog() const;

    // ---- Commands -----------------------------------------------------
    // Overview tab: Analyze, Preview, Recalculate, Reset values, Save,
    // Save as.
    void _analyse();
    void _preview();
    void _recalc();
    void _reset_values();
    void _save();
    void _save_as();
    // Save's writing into `dst`, without the question, and its report.
    void _do_save(const QString& dst);
    // Both overview panes from the current lists, ship hulls first.
    void _rewrite_overview();
    // Entry tables: rebuild both from the lists.
    void _refresh_trees();
    // Apply the fields of that tab's detail panel to its entry. Nothing while
    // no entry is selected; a bad text gives an "Error" box and changes nothing.
    void _apply(EntryKind kind);
    // The box that names the data files of the last analysis that could not
    // be read, each with its reason.
    void _show_unread_files();

    // Settings file: Ctrl+S and File → Save config write CONFIG_FILE; File →
    // Load config reads settings from a chosen file, and its overrides when
    // entries are loaded; File → Reset config resets the fields, deletes the
    // file and marks every entry "new".
    void _save_config();
    void _load_config();
    void _reset_config();

    // Help windows and search bar commands (Ctrl+F, F3 on the tab in front).
    void _show_help();
    void _show_about();
    void _open_search();
    void _search_next();

    // ---- Undo and redo (main_window_history.cpp) -----------------------
    // Edit → Undo and Redo, and their keys: the session's last step taken
    // back, or the last undone brought again; the tables, both overview
    // reports, the detail panels, the search marks and the status line
    // ("Undone: Preview") show the result. Nothing when there is no step.
    void _undo();
    void _redo();

    // The title's modified mark: shown while the entries' values or the six
    // folder and factor fields differ from what the settings file keeps
    // (written by Ctrl+S, read at start, or deleted by Reset config).
    void _update_modified();

protected:
    // The first showing fits the window into its screen (_fit_to_screen).
    void showEvent(QShowEvent* event) override;

private:
    // Opens at 1280 × 860 where that fits the screen's free area; otherwise
    // shrunk to it (never below 900 × 600) and moved inside it.
    void _fit_to_screen();

    void _build_menu();
    // The Edit menu, and its keys in every window but modal ones: Ctrl+Z,
    // Ctrl+Shift+Z and Ctrl+Y (a text field keeps them for its own typing).
    void _build_edit_menu(QMenuBar* bar);
    // The same keys in a modal window, which blocks the window's own.
    void _bind_edit_keys(QWidget* window);
    void _travel(bool undo);
    // The Edit menu's items, and the modified mark, follow the session's history.
    void _history_changed();
    // Once, after the silent load: the fields as they are count as kept,
    // and every edit of a field updates the modified mark.
    void _watch_modified();
    // The fields as they are now are what the settings file keeps.
    void _settings_kept();
    Settings kept_settings_;
    // Ctrl+S in `window`, in the given context, and with `search_keys` Ctrl+F
    // and F3 as well. The window's own are application-wide. A modal window
    // blocks them and binds Ctrl+S of its own, but not the search keys: the
    // search bar would open behind it, out of reach.
    void _bind_program_keys(QWidget* window, Qt::ShortcutContext context, bool search_keys);
    void _build_ui();
    void _build_tab_overview();
    // The entry tab of that kind, added to the notebook.
    void _build_entry_tab(EntryKind kind, const QString& title);
    // Grid row `row` of the path box: label, text field, "…" button (named
    // "{name}Field" and "{name}Browse").
    QLineEdit* _path_row(QWidget* box, QGridLayout* grid, const QString& label, int row, const char* name);
    // Grid row `row` of the factor box: label, drop-down, "or:", custom field, hint.
    void _factor_row(QWidget* box, QGridLayout* grid, const QString& label, int row,
                     FactorCombo** frac, QLineEdit** custom);

    EntryTab& _tab(EntryKind kind) const;
    // The entry tab in front, if an entry tab is.
    EntryTab* _current_tab() const;
    // After a command changed entry values: the panels show their entries
    // anew (label, originals, fields, size preview); the focus stays.
    void _reload_detail_panels();
    // Both size previews empty.
    void _draw_empty();

    // Replaces the whole text of overview pane idx (0 ship hulls, 1 components).
    // The pane keeps the UTF-8 text; a report passed as a temporary is moved
    // in, not copied.
    void _set_ov(int idx, std::string text);

    // The matching files of the source folder; nothing after an error box.
    std::optional<DataFiles> _find_files();
    // The factor of one factor row; nothing after an "Invalid factor" box.
    std::optional<double> _get_factor(const QString& frac, const QString& custom, const char* label);
    // Both factors of the factor box, or nothing after their error boxes.
    struct Factors {
        double hull;
        double comp;
    };
    std::optional<Factors> _read_factors();
    // The analysis guard: true (after the "Note" box) when there are no entries.
    bool _no_entries();

    // The six settings as the fields show them.
    Settings _settings() const;
    // Last step of construction: the six settings from CONFIG_FILE, if it can
    // be read; every failure is ignored.
    void _load_config_silent();
    // Sets the six fields from the document in order; stops at a field that
    // is not a text and gives the reason.
    std::optional<std::string> _apply_cfg_settings(const ParsedSettings& cfg);
    // Opens the conflict dialog and returns at once.
    void _show_conflict_dialog(std::vector<ConflictRecord> conflicts);

    // Bulk apply (the search bars' apply operation): sets the value, or X
    // and Y where given, on the entries `rows` of that tab's list, marks
    // them as set by hand and normal, updates their rows, redraws both
    // overview panes and reports "{count} entries changed.".
    void _mass_apply(SearchMode mode, const std::vector<int>& rows, std::optional<Whole> hull_val,
                     std::optional<double> x_val, std::optional<double> y_val);

    // The tables follow every change of the session's entries. When memory
    // runs out on the way, they are shown anew a moment later (_redraw_later).
    void _entries_changed(const EntryChange& change);

    // ---- Memory that runs out (main_window_memory.cpp) -----------------
    // Each command catches std::bad_alloc itself, since only it knows what
    // it had done by then. Runs `command`, one command of the session (which
    // changes nothing when memory runs out in it); then an error box says
    // `text` and the result is false.
    template <typename Command> bool _unless_out_of_memory(const char* text, Command&& command)
    {
        try {
            command();
            return true;
        } catch (const std::bad_alloc&) {
            _out_of_memory(text);
            return false;
        }
    }
    // Runs `show`, which brings what the window shows up to date after a
    // command that was done; when memory runs out in it, the window shows
    // everything anew a moment later and an error box says so.
    template <typename Show> void _show_unless_out_of_memory(Show&& show)
    {
        try {
            show();
        } catch (const std::bad_alloc&) {
            _redraw_later();
            _out_of_memory(VIEWS_OUT_OF_MEMORY);
        }
    }
    // The error box of a command that memory ran out for.
    void _out_of_memory(const char* text);
    // The tables, the detail panels and the overview panes may not show the
    // entries as they are: they are shown anew at the next turn of the event
    // loop (and while memory stays short, again every half second).
    void _redraw_later();
    void _redraw();

    // The settings file of this window.
    const QString CONFIG_FILE;
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<ProgressDisplay> progress_;
    QString status_color_;
    // Shared with the entry tabs, whose tables read its lists.
    std::shared_ptr<Session> session_;
    bool placed_ = false;

    // Path box, factor box, status line.
    QLineEdit* src_entry_ = nullptr;
    QLineEdit* dst_entry_ = nullptr;
    FactorCombo* hull_frac_box_ = nullptr;
    QLineEdit* hull_custom_entry_ = nullptr;
    FactorCombo* comp_frac_box_ = nullptr;
    QLineEdit* comp_custom_entry_ = nullptr;
    QLabel* status_lbl_ = nullptr;
    // At the right end of the status line's row, after an analysis in which
    // data files gave no entries because they could not be read: "⚠ {n} data
    // files could not be read – show"; a click lists them. Hidden otherwise.
    QPushButton* unread_line_ = nullptr;
    QTabWidget* nb_ = nullptr;                // tab 0 overview, 1 ship hulls, 2 components
    std::array<ReportPane*, 2> ov_panels_{};  // overview panes: ship hulls, components
    std::array<EntryTab*, 2> tabs_{};         // entry tabs: ship hulls, components
    QPointer<ConflictDialog> conflict_dialog_;
    // "Undo {step}" and "Redo {step}" of the Edit menu, disabled without one
    // (object names "undoAction", "redoAction").
    QAction* undo_action_ = nullptr;
    QAction* redo_action_ = nullptr;
    // Set by _redraw_later until _redraw has shown the entries anew.
    bool views_stale_ = false;
    bool redraw_queued_ = false;
};

} // namespace tolvex
