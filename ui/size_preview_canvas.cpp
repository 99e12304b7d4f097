/*
 * Maps preview colours and fonts onto the theme and paints a preview drawing item by item in list
 * order, so a later item paints over an earlier one. Rectangle items are filled; every other item
 * is drawn as text centred on its point (x0, y0) in its own colour and font. set_drawing replaces
 * the whole list and schedules a repaint.
 */
#include "ui/size_preview_canvas.h"

#include "ui/theme.h"

#include <QPainter>

namespace tolvex {

QColor preview_color(PreviewColor c)
{
    switch (c) {
    case PreviewColor::TextDim:
        return theme::color(theme::TEXT_DIM);
    case PreviewColor::Accent2:
        return theme::color(theme::ACCENT2);
    case PreviewColor::Gold:
        return theme::color(theme::GOLD);
    case PreviewColor::Warn:
        return theme::color(theme::WARN);
    }
    // Reached only for a value outside the enumerators; it falls back to the dim text colour, as
    // preview_font falls back to the small font.
    return theme::color(theme::TEXT_DIM);
}

QFont preview_font(PreviewFont f)
{
    switch (f) {
    case PreviewFont::Small:
        return theme::font(theme::FONT_SMALL);
    case PreviewFont::Arrow:
        return theme::ui_font(14);
    case PreviewFont::Pair:
        return theme::ui_font(7);
    }
    return theme::font(theme::FONT_SMALL);
}

SizePreviewCanvas::SizePreviewCanvas(QWidget* parent) : QWidget(parent)
{
    setFixedSize(PREVIEW_WIDTH, PREVIEW_HEIGHT);
    setFocusPolicy(Qt::NoFocus);
    theme::fill_background(this, theme::BG_CARD);
}

void SizePreviewCanvas::set_drawing(PreviewDrawing drawing)
{
    drawing_ = std::move(drawing);
    update();
}

void SizePreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A box far larger than any text, centred on the text's point.
    constexpr int REACH = 400;
    for (const PreviewItem& item : drawing_) {
        if (item.kind == PreviewItem::Kind::Rect) {
            // Empty or inverted rectangles are skipped: x0 = x1 = 10 or y1 < y0 draws nothing.
            if (item.x1 > item.x0 && item.y1 > item.y0)
                painter.fillRect(QRect(item.x0, item.y0, item.x1 - item.x0, item.y1 - item.y0),
                                 preview_color(item.color));
            continue;
        }
        painter.setPen(preview_color(item.color));
        painter.setFont(preview_font(item.font));
        // With TextDontClip, centring in an 800 × 800 box puts the text's centre on the point; for
        // the point (100, 60) the box is (-300, -340, 800, 800).
        painter.drawText(QRect(item.x0 - REACH, item.y0 - REACH, 2 * REACH, 2 * REACH),
                         Qt::AlignCenter | Qt::TextDontClip, QString::fromStdString(item.text));
    }
}

} // namespace tolvex
