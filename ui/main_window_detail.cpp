// Editing one entry: the two detail panels, their keys and the keys of the
// tables, loading and applying an entry, the step to a neighbouring row, the
// size previews with their live updates, and the Help menu's windows.

#include "ui/main_window.h"

#include "core/detail_edit.h"
#include "core/size_preview.h"
#include "ui/detail_panel.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/help_window.h"
#include "ui/key_bindings.h"
#include "ui/size_preview_canvas.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

namespace tolvex {

using namespace theme;

namespace {

QString u8(const std::string& text) { return QString::fromStdString(text); }

// Delay of the second row-selection call after Up or Down in a table.
constexpr int ARROW_DELAY_MS = 10;

bool consume(const std::function<void()>& op)
{
    op();
    return true;
}

} // namespace

// ---- Building --------------------------------------------------------

void TolvexModTool::_build_hull_detail()
{
    hull_panel = new DetailPanel(EntryKind::Hull, [this] { _hull_apply(); }, _hull_detail_slot);
    _hull_detail_slot->layout()->addWidget(hull_panel);
    hull_sel_lbl = hull_panel->sel_lbl;
    hull_sel_orig = hull_panel->originals[0];
    hull_edit_entry = hull_panel->fields[0];
    hull_canvas = hull_panel->canvas;

    connect(hull_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { _hull_on_select(); });
    KeyBindings& table = KeyBindings::of(hull_tree);
    table.bind(Qt::Key_Tab, [this] { return consume([this] { hull_panel->focus_field(); }); });
    for (int key : {Qt::Key_Up, Qt::Key_Down}) {
        table.bind(key, [this] {
            QTimer::singleShot(ARROW_DELAY_MS, this, [this] { _hull_on_select(); });
            return false;
        });
    }

    KeyBindings& field = KeyBindings::of(hull_edit_entry);
    for (int key : {Qt::Key_Return, Qt::Key_Enter})
        field.bind(key, [this] { _hull_apply(); return false; });
    field.bind(Qt::Key_Tab, [this] { return consume([this] { hull_tree->setFocus(Qt::TabFocusReason); }); });
    field.bind(Qt::Key_Up, [this] { return _entry_arrow(hull_tree, Direction::up); });
    field.bind(Qt::Key_Down, [this] { return _entry_arrow(hull_tree, Direction::down); });
    connect(hull_edit_entry, &QLineEdit::textChanged, this, [this] { _hull_preview_update(); });

    _hull_draw_empty();
}

void TolvexModTool::_build_comp_detail()
{
    comp_panel = new DetailPanel(EntryKind::Comp, [this] { _comp_apply(); }, _comp_detail_slot);
    _comp_detail_slot->layout()->addWidget(comp_panel);
    comp_sel_lbl = comp_panel->sel_lbl;
    comp_sel_xorig = comp_panel->originals[0];
    comp_sel_yorig = comp_panel->originals[1];
    comp_entry_x = comp_panel->fields[0];
    comp_entry_y = comp_panel->fields[1];
    comp_canvas = comp_panel->canvas;

    connect(comp_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { _comp_on_select(); });
    KeyBindings& table = KeyBindings::of(comp_tree);
    table.bind(Qt::Key_Tab, [this] { return consume([this] { comp_panel->focus_field(0); }); });
    for (int key : {Qt::Key_Up, Qt::Key_Down}) {
        table.bind(key, [this] {
            QTimer::singleShot(ARROW_DELAY_MS, this, [this] { _comp_on_select(); });
            return false;
        });
    }

    for (QLineEdit* entry : {comp_entry_x, comp_entry_y}) {
        KeyBindings& field = KeyBindings::of(entry);
        for (int key : {Qt::Key_Return, Qt::Key_Enter})
            field.bind(key, [this] { _comp_apply(); return false; });
        field.bind(Qt::Key_Up, [this] { return _entry_arrow(comp_tree, Direction::up); });
        field.bind(Qt::Key_Down, [this] { return _entry_arrow(comp_tree, Direction::down); });
        connect(entry, &QLineEdit::textChanged, this, [this] { _comp_preview_update(); });
    }
    // Tab runs table → X field → Y field → table; nothing is applied.
    KeyBindings::of(comp_entry_x).bind(Qt::Key_Tab, [this] {
        return consume([this] { comp_panel->focus_field(1); });
    });
    KeyBindings::of(comp_entry_y).bind(Qt::Key_Tab, [this] {
        return consume([this] { comp_tree->setFocus(Qt::TabFocusReason); });
    });

    _comp_draw_empty();
}

// ---- Selecting and loading -------------------------------------------

void TolvexModTool::_hull_on_select()
{
    const int row = hull_tree->selected_row();
    if (row >= 0)
        _hull_load_entry(row);
}

void TolvexModTool::_comp_on_select()
{
    const int row = comp_tree->selected_row();
    if (row >= 0)
        _comp_load_entry(row);
}

void TolvexModTool::_hull_load_entry(int idx)
{
    const HullEntry* e = entry_at(session_->hull_data(), std::optional<int>(idx));
    if (!e)
        return;
    _hull_selected_idx = idx;
    _show_entry(EntryKind::Hull, static_cast<std::size_t>(idx));
    hull_panel->focus_field();
}

void TolvexModTool::_comp_load_entry(int idx)
{
    const ComponentEntry* e = entry_at(session_->comp_data(), std::optional<int>(idx));
    if (!e)
        return;
    _comp_selected_idx = idx;
    _show_entry(EntryKind::Comp, static_cast<std::size_t>(idx));
    comp_panel->focus_field(0);
}

void TolvexModTool::_show_entry(EntryKind kind, std::size_t idx)
{
    std::optional<EntryDetail> detail = session_->detail(kind, idx);
    if (!detail)
        return;
    // Setting the fields redraws the preview from them; then the stored
    // values are drawn, also when no field's text changed (a component's
    // absent new value is drawn as absent, although its field shows the
    // original).
    const bool hulls = kind == EntryKind::Hull;
    (hulls ? hull_panel : comp_panel)->show_entry(*detail);
    (hulls ? hull_canvas : comp_canvas)->set_drawing(std::move(detail->drawing));
}

void TolvexModTool::_reload_detail_panels()
{
    // A field that still showed the old value would store it over the new
    // one at the next Enter.
    if (_hull_selected_idx)
        _show_entry(EntryKind::Hull, static_cast<std::size_t>(*_hull_selected_idx));
    if (_comp_selected_idx)
        _show_entry(EntryKind::Comp, static_cast<std::size_t>(*_comp_selected_idx));
}

void TolvexModTool::_check_detail_entries()
{
    // The lists were replaced: a remembered index that no longer names the
    // entry the panel shows (none at all, or one with another label) would
    // send the next Apply to the wrong entry. Such a panel starts over.
    const HullEntry* hull = entry_at(session_->hull_data(), _hull_selected_idx);
    if (_hull_selected_idx && (!hull || u8(hull->label()) != hull_sel_lbl->text())) {
        _hull_selected_idx.reset();
        hull_panel->clear();
    }
    const ComponentEntry* comp = entry_at(session_->comp_data(), _comp_selected_idx);
    if (_comp_selected_idx && (!comp || u8(comp->label()) != comp_sel_lbl->text())) {
        _comp_selected_idx.reset();
        comp_panel->clear();
    }
}

// ---- Applying --------------------------------------------------------

void TolvexModTool::_hull_apply()
{
    const HullEntry* e = entry_at(session_->hull_data(), _hull_selected_idx);
    if (!e)
        return;
    const EditResult result = session_->apply_edit(EntryKind::Hull, static_cast<std::size_t>(*_hull_selected_idx),
                                                   hull_panel->field_texts());
    if (!result.applied) {
        _dialogs->error(QStringLiteral("Error"), u8(result.error));
        return;
    }
    _hull_draw(e->original, e->new_value);
    _status(result.status, ACCENT2);
}

void TolvexModTool::_comp_apply()
{
    const ComponentEntry* e = entry_at(session_->comp_data(), _comp_selected_idx);
    if (!e)
        return;
    const EditResult result = session_->apply_edit(EntryKind::Comp, static_cast<std::size_t>(*_comp_selected_idx),
                                                   comp_panel->field_texts());
    if (!result.applied) {
        _dialogs->error(QStringLiteral("Error"), u8(result.error));
        return;
    }
    _comp_draw(e->x_orig, e->y_orig, e->x_new, e->y_new);
    _status(result.status, ACCENT2);
}

// ---- Keyboard steps --------------------------------------------------

bool TolvexModTool::_entry_arrow(EntryTableView* table, Direction direction)
{
    table->setFocus(Qt::OtherFocusReason);
    const std::vector<int> shown = table->shown_rows();
    const int selected = table->selected_row();
    if (selected < 0) {
        if (!shown.empty())
            table->select_row(shown.front());  // the selection change loads it
        return true;
    }
    // Shown rows are in index order. The neighbour is the nearest shown row
    // above or below the selected one; this also holds when the filter hides
    // the selected row itself.
    int target = -1;
    if (direction == Direction::down) {
        const auto it = std::upper_bound(shown.begin(), shown.end(), selected);
        if (it != shown.end())
            target = *it;
    } else {
        const auto it = std::lower_bound(shown.begin(), shown.end(), selected);
        if (it != shown.begin())
            target = *std::prev(it);
    }
    if (target < 0)
        return true;  // first or last row: selection stays, focus on the table
    table->select_row(target);
    const bool hulls = table == hull_tree;
    QTimer::singleShot(ARROW_DELAY_MS, this, [this, hulls] { hulls ? _hull_on_select() : _comp_on_select(); });
    return true;
}

// ---- Size previews ---------------------------------------------------

void TolvexModTool::_hull_draw_empty() { hull_canvas->set_drawing(preview_empty()); }
void TolvexModTool::_comp_draw_empty() { comp_canvas->set_drawing(preview_empty()); }

void TolvexModTool::_hull_draw(Whole orig, std::optional<Whole> new_val)
{
    hull_canvas->set_drawing(preview_hull(orig, new_val));
}

void TolvexModTool::_comp_draw(std::optional<double> x_orig, std::optional<double> y_orig,
                               std::optional<double> x_new, std::optional<double> y_new)
{
    comp_canvas->set_drawing(preview_comp(x_orig, y_orig, x_new, y_new));
}

void TolvexModTool::_hull_preview_update()
{
    if (!_hull_selected_idx)
        return;
    // Text that holds no whole number leaves the drawing as it was.
    if (auto drawing = session_->typed_drawing(EntryKind::Hull, static_cast<std::size_t>(*_hull_selected_idx),
                                               hull_panel->field_texts()))
        hull_canvas->set_drawing(std::move(*drawing));
}

void TolvexModTool::_comp_preview_update()
{
    if (!_comp_selected_idx)
        return;
    // A field that holds no number stands for the stored new value.
    if (auto drawing = session_->typed_drawing(EntryKind::Comp, static_cast<std::size_t>(*_comp_selected_idx),
                                               comp_panel->field_texts()))
        comp_canvas->set_drawing(std::move(*drawing));
}

// ---- Help menu -------------------------------------------------------

void TolvexModTool::_show_help()
{
    // A new window on every call; it is not modal and deletes itself when closed.
    auto* help = new HelpWindow(this);
    help->show();
}

void TolvexModTool::_show_about()
{
    _dialogs->information(QStringLiteral("About"),
                          QStringLiteral("Tolvex Mod Tool  v7\nShipHulls & ComponentDefinitions Editor"));
}

} // namespace tolvex
