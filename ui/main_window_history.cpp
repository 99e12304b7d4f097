// Undo and redo in the window: the Edit menu with its keys, what the window
// shows after a step was taken back or brought again, and the title's
// modified mark.

#include "ui/main_window.h"

#include "ui/conflict_dialog.h"
#include "ui/entry_tab.h"
#include "ui/factor_combo.h"
#include "ui/search_bar.h"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace tolvex {

namespace {

QString u8(const std::string& text) { return QString::fromStdString(text); }

const QList<QKeySequence>& undo_keys()
{
    static const QList<QKeySequence> keys = {QKeySequence(QStringLiteral("Ctrl+Z"))};
    return keys;
}

const QList<QKeySequence>& redo_keys()
{
    static const QList<QKeySequence> keys = {QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                             QKeySequence(QStringLiteral("Ctrl+Y"))};
    return keys;
}

// "Undo Preview"; "Undo" alone when there is no step.
QString item_text(const char* verb, const std::string& step)
{
    QString text = QLatin1String(verb);
    if (!step.empty())
        text += QLatin1Char(' ') + u8(step);
    return text;
}

} // namespace

void TolvexModTool::_build_edit_menu(QMenuBar* bar)
{
    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    undo_action_ = edit->addAction(QString(), this, [this] { _undo(); });
    redo_action_ = edit->addAction(QString(), this, [this] { _redo(); });
    undo_action_->setObjectName(QStringLiteral("undoAction"));
    redo_action_->setObjectName(QStringLiteral("redoAction"));
    // Application-wide, so that the help window has them too; a text field
    // with the focus takes them first for its own typing.
    undo_action_->setShortcuts(undo_keys());
    redo_action_->setShortcuts(redo_keys());
    undo_action_->setShortcutContext(Qt::ApplicationShortcut);
    redo_action_->setShortcutContext(Qt::ApplicationShortcut);
    _history_changed();
}

void TolvexModTool::_bind_edit_keys(QWidget* window)
{
    for (const auto& [keys, op] : {std::pair{&undo_keys(), &TolvexModTool::_undo},
                                   std::pair{&redo_keys(), &TolvexModTool::_redo}}) {
        for (const QKeySequence& key : *keys) {
            auto* shortcut = new QShortcut(key, window);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, op = op] { (this->*op)(); });
        }
    }
}

void TolvexModTool::_watch_modified()
{
    for (QLineEdit* field : {src_entry_, dst_entry_, hull_custom_entry_, comp_custom_entry_})
        connect(field, &QLineEdit::textChanged, this, [this] { _update_modified(); });
    for (FactorCombo* box : {hull_frac_box_, comp_frac_box_})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { _update_modified(); });
    _settings_kept();
}

void TolvexModTool::_settings_kept()
{
    kept_settings_ = _settings();
    _update_modified();
}

void TolvexModTool::_update_modified()
{
    if (!comp_custom_entry_)  // the Edit menu comes before the fields
        return;
    setWindowModified(!session_->values_kept() || _settings() != kept_settings_);
}

void TolvexModTool::_history_changed()
{
    _update_modified();
    if (!undo_action_)
        return;
    undo_action_->setText(item_text("Undo", session_->undo_name()));
    undo_action_->setEnabled(session_->can_undo());
    redo_action_->setText(item_text("Redo", session_->redo_name()));
    redo_action_->setEnabled(session_->can_redo());
}

void TolvexModTool::_undo() { _travel(true); }
void TolvexModTool::_redo() { _travel(false); }

void TolvexModTool::_travel(bool undo)
{
    // The tables follow through the session's change.
    std::optional<std::string> step;
    if (!_unless_out_of_memory(undo ? UNDO_OUT_OF_MEMORY : REDO_OUT_OF_MEMORY,
                               [&] { step = undo ? session_->undo() : session_->redo(); }))
        return;
    if (!step)
        return;
    // An open conflict dialog came with the step taken back (a loaded
    // settings file's conflicts): its choices no longer fit the entries.
    if (conflict_dialog_)
        conflict_dialog_->close();
    _show_unless_out_of_memory([&] {
        _history_changed();
        _reload_detail_panels();
        _rewrite_overview();
        // A bar that shows the result of a term marks, or filters, the rows
        // that match the restored values.
        for (EntryTab* tab : tabs_)
            tab->search_bar()->search_again();
        _status((undo ? QStringLiteral("Undone: ") : QStringLiteral("Redone: ")) + u8(*step), theme::ACCENT);
    });
}

} // namespace tolvex
