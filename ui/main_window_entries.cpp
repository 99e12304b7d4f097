// The commands of the entry tabs: applying a detail panel to its entry, the
// bulk apply that the search bars hand their matches to, and Ctrl+F and F3
// on the tab in front.

#include "ui/main_window.h"

#include "core/model/bulk_apply.h"
#include "ui/detail_panel.h"
#include "ui/entry_tab.h"

#include <QTabWidget>

namespace tolvex {

void TolvexModTool::_apply(EntryKind kind)
{
    EntryTab& tab = _tab(kind);
    const std::optional<int> idx = tab.selected();
    // An index past the end of the kind's list, as after the lists shrank, leaves the command
    // doing nothing.
    if (!idx || static_cast<std::size_t>(*idx) >= session_->size(kind))
        return;
    EditResult result;
    // The session's edit runs inside the out-of-memory guard; a false result ends the command
    // before any error box for the edit or any redraw.
    if (!_unless_out_of_memory(EDIT_OUT_OF_MEMORY, [&] {
            result = session_->apply_edit(kind, static_cast<std::size_t>(*idx), tab.panel()->field_texts());
        }))
        return;
    if (!result.applied) {
        dialogs_->error(QStringLiteral("Error"), QString::fromStdString(result.error));
        return;
    }
    // Only a successful apply reaches this point; the tab draws the values now stored, not the
    // field texts.
    _show_unless_out_of_memory([&] {
        tab.draw_stored();
        _status(result.status, theme::ACCENT2);
    });
}

void TolvexModTool::_open_search()
{
    if (EntryTab* tab = _current_tab())
        tab->open_search();
}

void TolvexModTool::_search_next()
{
    if (EntryTab* tab = _current_tab())
        tab->search_next();
}

void TolvexModTool::_mass_apply(SearchMode mode, const std::vector<int>& rows, std::optional<Whole> hull_val,
                                std::optional<double> x_val, std::optional<double> y_val)
{
    // A hull bulk apply without a value has nothing to write and returns before the session is
    // touched; components may pass an absent X or Y.
    if (mode == SearchMode::Hull && !hull_val)
        return;
    BulkInput values;
    values.hull = hull_val;
    values.x = x_val;
    values.y = y_val;
    std::size_t count = 0;
    if (!_unless_out_of_memory(BULK_OUT_OF_MEMORY, [&] {
            count = session_->apply_to_matches(mode == SearchMode::Hull ? EntryKind::Hull : EntryKind::Comp, rows,
                                               values);
        }))
        return;
    _show_unless_out_of_memory([&] {
        // Panels showing a matched entry must show its new values, or the next Enter would store
        // the old ones back.
        _reload_detail_panels();
        _rewrite_overview();
        _status(bulk_status(count), theme::ACCENT2);
    });
}

} // namespace tolvex
