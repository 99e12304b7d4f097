#pragma once
// Per-widget key bindings: a handler for chosen keys of one widget that says
// whether the key is consumed. A consumed key goes no further, not even to
// the toolkit's own move of the focus on Tab; any other key is handled as
// usual after the handler ran.

#include <QObject>

#include <functional>
#include <map>

class QWidget;

namespace tolvex {

class KeyBindings : public QObject {
    Q_OBJECT
public:
    // Returns true when the key is consumed.
    using Handler = std::function<bool()>;

    // The bindings of `widget`, made and installed at the first call.
    static KeyBindings& of(QWidget* widget);

    // Binds `key` (a Qt::Key, whatever modifiers are held, except that Ctrl
    // and Alt combinations stay the application's keys) to `handler`,
    // replacing an earlier binding of that key.
    void bind(int key, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyBindings(QWidget* widget);
    std::map<int, Handler> handlers_;
};

} // namespace tolvex
