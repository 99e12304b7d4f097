#include "ui/caret_field.h"

#include "ui/theme.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

namespace tolvex {

namespace {

// Width of the drawn cursor in pixels.
constexpr int CARET_WIDTH = 1;

} // namespace

CaretField::CaretField(const QColor& caret, QWidget* parent) : QLineEdit(parent), caret_(caret)
{
    // The style gives this field a cursor of no width.
    setProperty(theme::OWN_CARET_PROPERTY, true);
    blink_ = new QTimer(this);
    connect(blink_, &QTimer::timeout, this, [this] {
        shown_ = !shown_;
        update();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { restart_blink(); });
    connect(this, &QLineEdit::textChanged, this, [this] { restart_blink(); });
}

void CaretField::restart_blink()
{
    shown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_->start(flash / 2);
    else
        blink_->stop();
    update();
}

void CaretField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    restart_blink();
}

void CaretField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    blink_->stop();
    update();
}

void CaretField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!caret_shown())
        return;
    // The toolkit's cursor rectangle reaches 5 pixels to the left of the
    // cursor's position and is one pixel higher than the text line.
    const QRect around = cursorRect();
    QPainter painter(this);
    painter.fillRect(QRect(around.x() + 5, around.y(), CARET_WIDTH, around.height() - 1), caret_);
}

} // namespace tolvex
