// The search commands of the main window: the two search bars, Ctrl+F and
// F3 on the tab in front, and the bulk apply that the bars hand their
// matches to.

#include "ui/main_window.h"

#include "core/bulk_apply.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/search_bar.h"

#include <QBoxLayout>
#include <QTabWidget>

namespace tolvex {

SearchBar* TolvexModTool::_build_search_bar(SearchMode mode, QWidget* slot, EntryTableView* tree)
{
    // Stepping to a match loads its entry into the detail panel, which takes the focus.
    auto select = [this, mode](int row) {
        if (mode == SearchMode::Hull)
            _hull_load_entry(row);
        else
            _comp_load_entry(row);
    };
    auto apply = [this](SearchMode m, const std::vector<int>& rows, std::optional<Whole> hull_val,
                        std::optional<double> x_val, std::optional<double> y_val) {
        _mass_apply(m, rows, hull_val, x_val, y_val);
    };
    auto* bar = new SearchBar(slot, dialogs(), tree, mode, select, apply);
    slot->layout()->addWidget(bar);
    return bar;
}

void TolvexModTool::_open_search()
{
    switch (nb->currentIndex()) {
    case 1:
        hull_search->open_bar(_hull_main);
        break;
    case 2:
        comp_search->open_bar(_comp_main);
        break;
    default:
        break;
    }
}

void TolvexModTool::_search_next()
{
    // A hidden bar has no matches, so F3 then does nothing.
    switch (nb->currentIndex()) {
    case 1:
        hull_search->_next();
        break;
    case 2:
        comp_search->_next();
        break;
    default:
        break;
    }
}

void TolvexModTool::_mass_apply(SearchMode mode, const std::vector<int>& rows, std::optional<Whole> hull_val,
                                std::optional<double> x_val, std::optional<double> y_val)
{
    if (mode == SearchMode::Hull && !hull_val)
        return;
    BulkInput values;
    values.hull = hull_val;
    values.x = x_val;
    values.y = y_val;
    const std::size_t count =
        session_->apply_to_matches(mode == SearchMode::Hull ? EntryKind::Hull : EntryKind::Comp, rows, values);
    _reload_detail_panels();
    _rewrite_overview();
    _status(bulk_status(count), theme::ACCENT2);
}

} // namespace tolvex
