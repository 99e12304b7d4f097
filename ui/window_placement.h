#pragma once
// Where a top-level window opens: at its own size where that fits the
// screen's free area, else shrunk to fit (never below its minimum size), and
// moved so that its frame lies inside that area.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tolvex {

struct WindowPlace {
    QPoint frame_pos;  // top left corner of the frame, title bar included
    QSize size;        // size of the window's content
};

// `area` is the screen's free area (without task bars), `frame_pos` and
// `size` the window's place as it stands, `frame` the window system's frame
// around its content. A window larger than the area even at its minimum
// size opens at the area's top left corner.
WindowPlace fit_window(const QRect& area, QPoint frame_pos, QSize size, QSize minimum, const QMargins& frame);

} // namespace tolvex
