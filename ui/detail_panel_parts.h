#pragma once
// Building blocks shared by the two detail panels: the framed panel, its
// labels, value fields and separator, and the placing of one element below
// the other with its own margins.

#include "ui/theme.h"

#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace tolvex {
class SizePreviewCanvas;
}

namespace tolvex::detail_parts {

// Width of the labels that wrap (entry labels), in pixels.
inline constexpr int WRAP_WIDTH = 230;

// The panel's frame (BG_PANEL, 1-pixel BORDER frame, inner space 10) inside
// `outer`, which keeps 6 pixels free on every side. Returns the column into
// which the elements go.
QVBoxLayout* make_frame(QWidget* outer, QFrame** frame);

// A label on BG_PANEL. With `wrap` its lines wrap at WRAP_WIDTH pixels.
QLabel* label(const QString& text, theme::FontName font, const char* fg, QWidget* parent,
              bool wrap = false);

// A value field: FONT_HEAD, `fg` text and cursor on BG_INPUT, flat with a
// 6-pixel border, 12 characters wide.
QLineEdit* value_field(const char* fg, QWidget* parent);

// A line 1 pixel high in BORDER.
QFrame* separator(QWidget* parent);

// Places `w` below the elements before it, margins 8 left and right and
// `above` / `below`; kept at the left, or centred, or stretched over the
// panel's width.
enum class Place { Left, Centre, Fill };
void place(QVBoxLayout* column, QWidget* w, int above, int below, Place where = Place::Left);

// The panel's heading in FONT_HEAD and ACCENT, margins 8 above and 4 below.
void heading(QVBoxLayout* column, const QString& text, QWidget* frame);
// A FONT_SMALL caption in TEXT_DIM above the element it names, without margins.
void caption(QVBoxLayout* column, const QString& text, QWidget* frame);
// The panel's end: a separator, the caption `title`, the size preview
// centred below it, and the stretch that keeps everything at the top.
SizePreviewCanvas* preview_section(QVBoxLayout* column, const QString& title, QWidget* frame);

} // namespace tolvex::detail_parts
