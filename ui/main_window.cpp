#include "ui/main_window.h"

#include "ui/factor_combo.h"
#include "ui/help_window.h"
#include "ui/program_title.h"
#include "ui/report_pane.h"
#include "ui/entry_tab.h"
#include "ui/entry_table_model.h"
#include "ui/window_placement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>

namespace tolvex {

TolvexModTool::TolvexModTool(std::unique_ptr<Dialogs> dialogs, const QString& config_file, QWidget* parent)
    : QMainWindow(parent), CONFIG_FILE(config_file), dialogs_(std::move(dialogs)),
      status_color_(QLatin1String(theme::TEXT_DIM)), session_(std::make_shared<Session>(config_file.toStdString()))
{
    if (!dialogs_)
        dialogs_ = std::make_unique<QtDialogs>(this);
    progress_ = std::make_unique<QtProgressDisplay>(this);

    // "[*]": the modified mark, shown as "*" while there is work that Ctrl+S
    // has not kept (_update_modified).
    setWindowTitle(program_title() + QStringLiteral("[*]"));
    resize(1280, 860);
    setMinimumSize(900, 600);
    // The close button, Alt+F4 and File → Exit close the window without any
    // question; nothing is written.

    _build_menu();
    _build_ui();
    session_->set_listener([this](const EntryChange& change) { _entries_changed(change); });

    // The silent load of the settings file comes last: it writes into the
    // folder and factor fields and the status line, which exist by now.
    _load_config_silent();
    _watch_modified();
}

TolvexModTool::~TolvexModTool()
{
    // The entry tabs keep the session alive for as long as their tables
    // read its lists; the window no longer hears its changes.
    session_->set_listener({});
}

void TolvexModTool::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!placed_) {
        placed_ = true;
        _fit_to_screen();
    }
}

void TolvexModTool::_fit_to_screen()
{
    const QScreen* s = screen();
    if (!s)
        return;
    // The frame is known once the window system made the window; where it
    // adds the frame only later, the content alone is fitted.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const WindowPlace place = fit_window(s->availableGeometry(), outer.topLeft(), size(), minimumSize(), frame);
    if (place.size != size())
        resize(place.size);
    if (place.frame_pos != outer.topLeft())
        move(place.frame_pos);
}

QString TolvexModTool::setting(SettingField field) const
{
    switch (field) {
    case SettingField::SrcPath: return src_entry_->text();
    case SettingField::DstPath: return dst_entry_->text();
    case SettingField::HullFrac: return hull_frac_box_->text();
    case SettingField::HullCustom: return hull_custom_entry_->text();
    case SettingField::CompFrac: return comp_frac_box_->text();
    case SettingField::CompCustom: return comp_custom_entry_->text();
    }
    return {};
}

void TolvexModTool::set_setting(SettingField field, const QString& text)
{
    switch (field) {
    case SettingField::SrcPath: src_entry_->setText(text); break;
    case SettingField::DstPath: dst_entry_->setText(text); break;
    case SettingField::HullFrac: hull_frac_box_->set_text(text); break;
    case SettingField::HullCustom: hull_custom_entry_->setText(text); break;
    case SettingField::CompFrac: comp_frac_box_->set_text(text); break;
    case SettingField::CompCustom: comp_custom_entry_->setText(text); break;
    }
}

QString TolvexModTool::status_text() const { return status_lbl_->text(); }

void TolvexModTool::_status(const QString& msg, const char* color)
{
    status_color_ = QLatin1String(color);
    status_lbl_->setText(msg);
    QPalette palette = status_lbl_->palette();
    palette.setColor(QPalette::WindowText, theme::color(color));
    status_lbl_->setPalette(palette);
}

void TolvexModTool::_status(const std::string& msg, const char* color)
{
    _status(QString::fromStdString(msg), color);
}

void TolvexModTool::_set_ov(int idx, std::string text)
{
    // The pane is read-only: the user can select its text, never edit it.
    ov_panels_.at(static_cast<std::size_t>(idx))->set_text(std::move(text));
}

void TolvexModTool::_refresh_trees()
{
    for (EntryTab* tab : tabs_)
        tab->model()->rebuild();
}

void TolvexModTool::_entries_changed(const EntryChange& change)
{
    // The session's change is made: nothing may leave this handler.
    try {
        _history_changed();
        if (views_stale_) {
            _redraw_later();
        } else if (change.kind == EntryChange::Kind::Fresh) {
            _refresh_trees();
        } else {
            // Rows are updated in place: order, selection and filtered rows stay.
            _tab(EntryKind::Hull).model()->update_rows(change.hulls);
            _tab(EntryKind::Comp).model()->update_rows(change.comps);
        }
    } catch (const std::bad_alloc&) {
        _redraw_later();
    }
}

EntryTab& TolvexModTool::_tab(EntryKind kind) const
{
    return *tabs_[kind == EntryKind::Hull ? 0 : 1];
}

EntryTab* TolvexModTool::_current_tab() const
{
    return qobject_cast<EntryTab*>(nb_->currentWidget());
}

void TolvexModTool::_reload_detail_panels()
{
    for (EntryTab* tab : tabs_)
        tab->reload_entry();
}

void TolvexModTool::_draw_empty()
{
    for (EntryTab* tab : tabs_)
        tab->draw_empty();
}

void TolvexModTool::_show_help()
{
    // A new window on every call; it is not modal and deletes itself when closed.
    auto* help = new HelpWindow(this);
    help->show();
}

void TolvexModTool::_show_about()
{
    dialogs_->information(QStringLiteral("About"),
                          program_title() + QStringLiteral("\nShipHulls & ComponentDefinitions Editor"));
}

} // namespace tolvex
