#include "ui/main_window.h"

#include "ui/factor_combo.h"
#include "ui/report_pane.h"
#include "ui/entry_table_model.h"
#include "ui/window_placement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>

namespace tolvex {

TolvexModTool::TolvexModTool(std::unique_ptr<Dialogs> dialogs, const QString& config_file, QWidget* parent)
    : QMainWindow(parent), CONFIG_FILE(config_file), _dialogs(std::move(dialogs)),
      _status_color(QLatin1String(theme::TEXT_DIM)), session_(std::make_shared<Session>(config_file.toStdString()))
{
    if (!_dialogs)
        _dialogs = std::make_unique<QtDialogs>(this);
    _progress = std::make_unique<QtProgressDisplay>(this);

    setWindowTitle(QStringLiteral("Tolvex Mod Tool  v7"));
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
}

TolvexModTool::~TolvexModTool()
{
    session_->set_listener({});
    // The tables read the session's lists: take them down while the lists
    // still exist (child widgets would otherwise outlive the members).
    delete centralWidget();
    delete hull_model;
    delete comp_model;
}

void TolvexModTool::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!_placed) {
        _placed = true;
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

QString TolvexModTool::src_path() const { return src_entry->text(); }
void TolvexModTool::set_src_path(const QString& text) { src_entry->setText(text); }
QString TolvexModTool::dst_path() const { return dst_entry->text(); }
void TolvexModTool::set_dst_path(const QString& text) { dst_entry->setText(text); }
QString TolvexModTool::hull_frac() const { return hull_frac_box->text(); }
void TolvexModTool::set_hull_frac(const QString& text) { hull_frac_box->set_text(text); }
QString TolvexModTool::hull_custom() const { return hull_custom_entry->text(); }
void TolvexModTool::set_hull_custom(const QString& text) { hull_custom_entry->setText(text); }
QString TolvexModTool::comp_frac() const { return comp_frac_box->text(); }
void TolvexModTool::set_comp_frac(const QString& text) { comp_frac_box->set_text(text); }
QString TolvexModTool::comp_custom() const { return comp_custom_entry->text(); }
void TolvexModTool::set_comp_custom(const QString& text) { comp_custom_entry->setText(text); }

QString TolvexModTool::status_text() const { return status_lbl->text(); }

void TolvexModTool::_status(const QString& msg, const char* color)
{
    _status_color = QLatin1String(color);
    status_lbl->setText(msg);
    QPalette palette = status_lbl->palette();
    palette.setColor(QPalette::WindowText, theme::color(color));
    status_lbl->setPalette(palette);
}

void TolvexModTool::_status(const std::string& msg, const char* color)
{
    _status(QString::fromStdString(msg), color);
}

void TolvexModTool::_set_ov(int idx, const QString& text)
{
    _set_ov(idx, text.toStdString());
}

void TolvexModTool::_set_ov(int idx, std::string text)
{
    // The pane is read-only: the user can select its text, never edit it.
    ov_panels.at(static_cast<std::size_t>(idx))->set_text(std::move(text));
}

void TolvexModTool::_refresh_trees()
{
    hull_model->rebuild();
    comp_model->rebuild();
}

void TolvexModTool::_entries_changed(const EntryChange& change)
{
    _history_changed();
    if (change.kind == EntryChange::Kind::Fresh) {
        _refresh_trees();
        return;
    }
    // Rows are updated in place: order, selection and filtered rows stay.
    hull_model->update_rows(change.hulls);
    comp_model->update_rows(change.comps);
}

} // namespace tolvex
