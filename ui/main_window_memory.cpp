// Memory that runs out in a command of the window: the error box, and
// showing the entries anew when what the window shows fell behind them.

#include "ui/main_window.h"

#include "ui/entry_tab.h"

#include <QTimer>

namespace tolvex {

namespace {

// How long the window waits before it tries to show the entries anew again.
constexpr int REDRAW_RETRY_MS = 500;

} // namespace

void TolvexModTool::_out_of_memory(const char* text)
{
    dialogs_->error(QStringLiteral("Error"), QString::fromUtf8(text));
}

void TolvexModTool::_redraw_later()
{
    views_stale_ = true;
    if (redraw_queued_)
        return;
    QMetaObject::invokeMethod(this, &TolvexModTool::_redraw, Qt::QueuedConnection);
    redraw_queued_ = true;
}

void TolvexModTool::_redraw()
{
    redraw_queued_ = false;
    if (!views_stale_)
        return;
    try {
        _history_changed();
        _refresh_trees();
        for (EntryTab* tab : tabs_)
            tab->check_entry();
        _reload_detail_panels();
        _rewrite_overview();
        views_stale_ = false;
    } catch (const std::bad_alloc&) {
        // Still short of memory: tried again a little later.
        QTimer::singleShot(REDRAW_RETRY_MS, this, &TolvexModTool::_redraw);
        redraw_queued_ = true;
    }
}

} // namespace tolvex
