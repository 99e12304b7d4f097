#pragma once
// The program's command button, shared by the window, the detail panels and
// the conflict dialog.

#include "ui/theme.h"

#include <QString>

#include <functional>

class QPushButton;
class QWidget;

namespace tolvex {

// A command button in the program's button style, not yet placed: `text` in
// FONT_UI, `fg` on `bg`, TEXT_MAIN behind BG_DARK text while pressed, flat
// with a 1-pixel BORDER frame and a hand-shaped pointer. `cmd` runs on a click.
QPushButton* _btn(QWidget* parent, const QString& text, std::function<void()> cmd,
                  const char* bg = theme::ACCENT, const char* fg = theme::BG_DARK);

} // namespace tolvex
