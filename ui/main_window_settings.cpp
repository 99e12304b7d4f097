// The settings file in the window: save, silent load at start, load from a
// chosen file, reset, the restore of saved values after an analysis, and
// the conflict dialog that it may open.

#include "ui/main_window.h"

#include "core/settings_location.h"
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
    s.src_path = src_path().toStdString();
    s.dst_path = dst_path().toStdString();
    s.hull_frac = hull_frac().toStdString();
    s.hull_custom = hull_custom().toStdString();
    s.comp_frac = comp_frac().toStdString();
    s.comp_custom = comp_custom().toStdString();
    return s;
}

void TolvexModTool::_save_config()
{
    // Entries, statuses and `manual` flags stay as they are.
    if (const auto error = session_->write_settings(_settings())) {
        _dialogs->error(QStringLiteral("Error"), QStringLiteral("Config could not be saved:\n") + u8(*error));
        return;
    }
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
    const QString path = _dialogs->choose_open_file(QStringLiteral("Load config"), filters, QStringLiteral(".json"),
                                                    QFileInfo(CONFIG_FILE).absolutePath());
    if (path.isEmpty())
        return;

    const auto fail = [this](const std::string& error) {
        _dialogs->error(QStringLiteral("Error"), QStringLiteral("Config could not be loaded:\n") + u8(error));
    };
    const ParseResult read = read_settings_file(path.toStdString());
    if (!read.doc) {
        fail(read.error);
        return;
    }
    if (const auto error = _apply_cfg_settings(*read.doc)) {
        fail(*error);
        return;
    }
    // The chosen file's overrides are used only on loaded entries; it does
    // not take the place of the program's own settings file.
    if (!session_->empty()) {
        if (const auto error = _apply_cfg_overrides(*read.doc)) {
            // Entries matched before the stop keep their new status, which
            // the tables show.
            _reload_detail_panels();
            fail(*error);
            return;
        }
        _reload_detail_panels();
    }
    _status(QStringLiteral("Config loaded: ") + shown_path(path), ACCENT);
}

std::optional<std::string> TolvexModTool::_apply_cfg_settings(const ParsedSettings& cfg)
{
    return take_settings(cfg, [this](SettingField field, const std::string& value) {
        const QString text = u8(value);
        switch (field) {
        case SettingField::SrcPath: set_src_path(text); break;
        case SettingField::DstPath: set_dst_path(text); break;
        case SettingField::HullFrac: set_hull_frac(text); break;
        case SettingField::HullCustom: set_hull_custom(text); break;
        case SettingField::CompFrac: set_comp_frac(text); break;
        case SettingField::CompCustom: set_comp_custom(text); break;
        }
    });
}

std::optional<std::string> TolvexModTool::_apply_cfg_overrides(const ParsedSettings& cfg)
{
    MatchResult result = session_->restore_saved(cfg);
    if (result.error)
        return result.error;
    if (!result.conflicts.empty())
        _show_conflict_dialog(std::move(result.conflicts));
    return std::nullopt;
}

void TolvexModTool::_reset_config()
{
    if (!_dialogs->ask_yes_no(QStringLiteral("Reset config"), QStringLiteral("Reset all saved values?")))
        return;
    const Settings defaults;
    set_src_path(u8(defaults.src_path));
    set_dst_path(u8(defaults.dst_path));
    set_hull_frac(u8(defaults.hull_frac));
    set_hull_custom(u8(defaults.hull_custom));
    set_comp_frac(u8(defaults.comp_frac));
    set_comp_custom(u8(defaults.comp_custom));

    // A file that cannot be deleted would bring its values back at the next
    // analysis: say so and leave the entries as they are.
    if (const auto error = session_->reset_settings()) {
        _dialogs->error(QStringLiteral("Error"), QStringLiteral("Config could not be deleted:\n") + u8(*error));
        return;
    }
    _status(QStringLiteral("Config reset – all entries marked as 'new'."), WARN);
}

void TolvexModTool::_show_conflict_dialog(std::vector<ConflictRecord> conflicts)
{
    // Records point into the lists by index: a dialog of an earlier matching
    // no longer fits them and is dropped.
    if (_conflict_dialog)
        _conflict_dialog->close();
    auto* dialog = new ConflictDialog(
        std::move(conflicts),
        [this](const std::vector<ConflictRecord>& records, const std::vector<ConflictChoice>& choices) {
            session_->resolve_conflicts(records, choices);
            _reload_detail_panels();
            _status(u8(conflicts_resolved_status(records.size())), GOLD);
        },
        this);
    // The dialog is modal and blocks the program's keys: Ctrl+S is bound in
    // it as well (undecided conflicts keep their saved records), and so are
    // undo and redo; Ctrl+F and F3 do nothing while it is open.
    _bind_program_keys(dialog, Qt::WindowShortcut, false);
    _bind_edit_keys(dialog);
    _conflict_dialog = dialog;
    dialog->show();
}

} // namespace tolvex
