#include "ui/progress_display.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressDialog>

#include <algorithm>
#include <climits>

namespace tolvex {

namespace {

// Only pace measured over this long says that the work takes long.
constexpr qint64 MIN_PACE_MS = 50;
// The dialog's texts change at most this often, so that a run of many small
// files is not slowed by painting.
constexpr qint64 UPDATE_EVERY_MS = 40;

int clamped(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, INT_MAX)); }

// The work cannot be stopped half-way: neither Escape nor the window's close
// button takes the dialog away.
class BusyDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

QtProgressDisplay::QtProgressDisplay(QWidget* parent, std::chrono::milliseconds show_after)
    : parent_(parent), show_after_(show_after)
{
}

QtProgressDisplay::~QtProgressDisplay() { end(); }

void QtProgressDisplay::begin(const QString& title)
{
    end();
    title_ = title;
    // A question box or chooser that has just closed leaves its picture on
    // the window until the window paints again; paint now, before the work
    // holds up the event loop.
    if (parent_ && parent_->isVisible())
        parent_->window()->repaint();
    clock_.start();
}

bool QtProgressDisplay::takes_long(std::size_t number, std::size_t total) const
{
    const qint64 elapsed = clock_.elapsed();
    if (elapsed >= show_after_.count())
        return true;
    const std::size_t done = number - 1;
    if (done == 0 || elapsed < MIN_PACE_MS)
        return false;
    // The whole run at the pace of the files done so far.
    const double estimate = static_cast<double>(elapsed) * static_cast<double>(total) / static_cast<double>(done);
    return estimate >= static_cast<double>(show_after_.count());
}

void QtProgressDisplay::show_dialog(std::size_t total)
{
    auto* dialog = new BusyDialog(parent_, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog_.reset(dialog);
    dialog->setWindowTitle(title_);
    dialog->setCancelButton(nullptr);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setRange(0, clamped(total));
    dialog->setMinimumWidth(420);
    // The window, the help window and every other window take no input
    // while the work goes on.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtProgressDisplay::step(std::size_t number, std::size_t total, const QString& text)
{
    if (!clock_.isValid() || number == 0)
        return;
    if (!dialog_) {
        if (!takes_long(number, total))
            return;
        show_dialog(total);
    } else if (last_update_.isValid() && last_update_.elapsed() < UPDATE_EVERY_MS) {
        return;
    }
    last_update_.start();
    dialog_->setLabelText(text);
    dialog_->setValue(clamped(number - 1));
    // Paints the dialog; input meant for other windows is refused while it
    // is modal.
    QCoreApplication::processEvents();
}

void QtProgressDisplay::end()
{
    clock_.invalidate();
    last_update_.invalidate();
    if (!dialog_)
        return;
    dialog_->hide();
    dialog_.reset();
    QApplication::restoreOverrideCursor();
}

} // namespace tolvex
