#pragma once

class QScrollBar;

namespace tolvex {

// Couples a scrollbar placed somewhere else with a view's own (hidden)
// scrollbar, both ways: range, steps and value follow each other, so dragging
// the outer bar moves the view and wheel or keyboard moves in the view move
// the outer bar.
void couple_scrollbars(QScrollBar* outer, QScrollBar* inner);

} // namespace tolvex
