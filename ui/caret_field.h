#pragma once
// A single-line text field whose text cursor is drawn in a colour of its own.
// The toolkit draws the cursor by inverting what lies under it, which on
// BG_INPUT gives a grey line whatever the text colour; this field draws a
// blinking line in its caret colour instead.

#include <QColor>
#include <QLineEdit>

class QTimer;

namespace tolvex {

class CaretField : public QLineEdit {
    Q_OBJECT
public:
    CaretField(const QColor& caret, QWidget* parent = nullptr);

    QColor caret_color() const { return caret_; }
    // Whether the cursor is drawn at this moment (it blinks while the field
    // has the focus, and shows at once after every key or move).
    bool caret_shown() const { return shown_ && hasFocus() && !isReadOnly(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Shows the cursor and starts its blinking anew.
    void restart_blink();

    QColor caret_;
    QTimer* blink_ = nullptr;
    bool shown_ = true;
};

} // namespace tolvex
