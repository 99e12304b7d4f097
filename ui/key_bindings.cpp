/*
 * Keeps one filter object per widget, found again by its object name, that maps key codes to
 * handlers and runs the matching handler on each plain key press.
 */
#include "ui/key_bindings.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace tolvex {

KeyBindings::KeyBindings(QWidget* widget) : QObject(widget)
{
    setObjectName(QStringLiteral("keyBindings"));
    widget->installEventFilter(this);
}

KeyBindings& KeyBindings::of(QWidget* widget)
{
    // Looking up the named direct child makes later calls reuse the first filter.
    auto* existing = widget->findChild<KeyBindings*>(QStringLiteral("keyBindings"), Qt::FindDirectChildrenOnly);
    return existing ? *existing : *new KeyBindings(widget);
}

void KeyBindings::bind(int key, Handler handler)
{
    handlers_[key] = std::move(handler);
}

bool KeyBindings::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || watched != parent())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl and Alt combinations pass on untouched.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const auto it = handlers_.find(key->key());
    if (it == handlers_.end())
        return false;
    return it->second();
}

} // namespace tolvex
