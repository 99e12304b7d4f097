// The settings file in the window: save, silent load at start, load from a
// chosen file, reset, the restore of saved values after an analysis, and
// the conflict dialog that it may open.

#include "ui/main_window.h"

#include "core/settings/settings_location.h"
#include "ui/conflict_dialog.h"

#include <QDir>
#include <QFileInfo>

namespace tolvex {

using namespace theme;

namespace {

QString u8(const std::string& text) { return QString::fromStdString(text); }

QString shown_path(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

QString TolvexModTool::default_config_file() { return program_settings_file(); }

Settings TolvexModTool::_settings() const
{
    Settings s;
    for (SettingField field : SETTING_FIELDS)
        setting_value(s, field) = setting(field).toStdString();
    return s;
}

void TolvexModTool::_save_config()
{
    // Entries, statuses and `manual` flags stay as they are.
    if (const auto error = session_->write_settings(_settings())) {
        dialogs_->error(QStringLiteral("Error"), QStringLiteral("Config could not be saved:\n") + u8(*error));
        return;
    }
    _settings_kept();
    _status(QStringLiteral("Config saved: ") + shown_path(CONFIG_FILE), ACCENT2);
}

void TolvexModTool::_load_config_silent()
{
    if (!QFileInfo::exists(CONFIG_FILE))
        return;
    // Only the six settings: the saved values are read when an analysis needs them.
    const ParseResult read = session_->read_settings(SettingsPart::SettingsOnly);
    // Failures are ignored; settings taken over before one stay.
    if (!read.doc || _apply_cfg_settings(*read.doc))
        return;
    _status(QStringLiteral("Config loaded: ") + shown_path(CONFIG_FILE), TEXT_DIM);
}

void TolvexModTool::_load_config()
{
    const QList<FileFilter> filters = {{QStringLiteral("JSON"), QStringLiteral("*.json")},
                                       {QStringLiteral("Alle"), QStringLiteral("*.*")}};
    const QString path = dialogs_->choose_open_file(QStringLiteral("Load config"), filters, QStringLiteral(".json"),
                                                    QFileInfo(CONFIG_FILE).absolutePath());
    if (path.isEmpty())
        return;

    const auto fail = [this](const std::string& error) {
        dialogs_->error(QStringLiteral("Error"), QStringLiteral("Config could not be loaded:\n") + u8(error));
    };
    ParseResult read;
    std::optional<std::string> error;
    try {
        read = read_settings_file(path.toStdString());
        if (read.doc)
            error = _apply_cfg_settings(*read.doc);
    } catch (const std::bad_alloc&) {
        // Fields taken over before stay, as after a field that is not a text.
        fail(SETTINGS_OUT_OF_MEMORY);
        return;
    }
    if (!read.doc || error) {
        fail(read.doc ? *error : read.error);
        return;
    }
    // The chosen file's overrides are used only on loaded entries; it does
    // not take the place of the program's own settings file.
    if (!session_->empty()) {
        MatchResult match;
        try {
            match = session_->restore_saved(*read.doc);
        } catch (const std::bad_alloc&) {
            fail(SAVED_VALUES_OUT_OF_MEMORY);
            return;
        }
        _show_unless_out_of_memory([&] {
            // Entries matched before a stop keep their new status, which
            // the tables show.
            _reload_detail_panels();
            if (!match.error && !match.conflicts.empty())
                _show_conflict_dialog(std::move(match.conflicts));
        });
        if (match.error) {
            fail(*match.error);
            return;
        }
    }
    _status(QStringLiteral("Config loaded: ") + shown_path(path), ACCENT);
}

std::optional<std::string> TolvexModTool::_apply_cfg_settings(const ParsedSettings& cfg)
{
    return take_settings(cfg, [this](SettingField field, const std::string& value) {
        set_setting(field, u8(value));
    });
}

void TolvexModTool::_reset_config()
{
    if (!dialogs_->ask_yes_no(QStringLiteral("Reset config"), QStringLiteral("Reset all saved values?")))
        return;
    const Settings defaults;
    for (SettingField field : SETTING_FIELDS)
        set_setting(field, u8(setting_value(defaults, field)));

    // A file that cannot be deleted would bring its values back at the next
    // analysis: say so and leave the entries as they are.
    std::optional<std::string> error;
    try {
        error = session_->reset_settings();
    } catch (const std::bad_alloc&) {
        error = SETTINGS_OUT_OF_MEMORY;
    }
    if (error) {
        dialogs_->error(QStringLiteral("Error"), QStringLiteral("Config could not be deleted:\n") + u8(*error));
        return;
    }
    // No file: the next start has these fields too.
    _settings_kept();
    _status(QStringLiteral("Config reset – all entries marked as 'new'."), WARN);
}

ConflictDialog* TolvexModTool::conflict_dialog() const { return conflict_dialog_; }

void TolvexModTool::_show_conflict_dialog(std::vector<ConflictRecord> conflicts)
{
    // Records point into the lists by index: a dialog of an earlier matching
    // no longer fits them and is dropped.
    if (conflict_dialog_)
        conflict_dialog_->close();
    auto* dialog = new ConflictDialog(
        std::move(conflicts),
        [this](const std::vector<ConflictRecord>& records, const std::vector<ConflictChoice>& choices) {
            if (!_unless_out_of_memory(CONFLICTS_OUT_OF_MEMORY, [&] { session_->resolve_conflicts(records, choices); }))
                return;
            _show_unless_out_of_memory([&] {
                _reload_detail_panels();
                _status(u8(conflicts_resolved_status(records.size())), GOLD);
            });
        },
        this);
    // The dialog is modal and blocks the program's keys: Ctrl+S is bound in
    // it as well (undecided conflicts keep their saved records), and so are
    // undo and redo; Ctrl+F and F3 do nothing while it is open.
    _bind_program_keys(dialog, Qt::WindowShortcut, false);
    _bind_edit_keys(dialog);
    conflict_dialog_ = dialog;
    dialog->show();
}

} // namespace tolvex
