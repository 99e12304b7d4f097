#include "ui/window_placement.h"

#include <algorithm>

namespace tolvex {

namespace {

// The start of a span of `length` moved into [lo, lo + room): as little as
// possible, and to lo when it cannot fit.
int moved_inside(int start, int length, int lo, int room)
{
    return std::max(lo, std::min(start, lo + room - length));
}

} // namespace

WindowPlace fit_window(const QRect& area, QPoint frame_pos, QSize size, QSize minimum, const QMargins& frame)
{
    const QSize room = area.size().shrunkBy(frame);
    const QSize fitted = size.boundedTo(room).expandedTo(minimum);
    const QSize outer = fitted.grownBy(frame);
    return {QPoint(moved_inside(frame_pos.x(), outer.width(), area.left(), area.width()),
                   moved_inside(frame_pos.y(), outer.height(), area.top(), area.height())),
            fitted};
}

} // namespace tolvex
