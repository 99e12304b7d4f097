/*
 * Builds one command button with a fixed style and runs an optional command on each click. Colours
 * come in as CSS colour strings and are placed into a style sheet, with a separate look for the
 * pressed state.
 */
#include "ui/buttons.h"

#include <QPushButton>

namespace tolvex {

QPushButton* _btn(QWidget* parent, const QString& text, std::function<void()> cmd, const char* bg,
                  const char* fg)
{
    using namespace theme;
    const auto css_color = [](const char* c) { return QString::fromLatin1(c); };
    auto* button = new QPushButton(text, parent);
    button->setFont(font(FONT_UI));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The arguments fill %1 to %5 in order: the normal background, the normal text, the frame,
    // then the pressed background and the pressed text.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                       "padding: 4px 12px 4px 12px; }"
                       "QPushButton:pressed { background: %4; color: %5; }")
            .arg(css_color(bg), css_color(fg), css_color(BORDER), css_color(TEXT_MAIN),
                 css_color(BG_DARK)));
    // An empty `cmd` leaves the button unconnected. The connection's context is the button itself,
    // so the connection ends when the button is destroyed.
    if (cmd)
        QObject::connect(button, &QPushButton::clicked, button, [cmd = std::move(cmd)] { cmd(); });
    return button;
}

} // namespace tolvex
