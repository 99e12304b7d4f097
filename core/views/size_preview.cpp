#include "core/views/size_preview.h"

#include <cmath>

namespace tolvex {

namespace {

constexpr int MIN_BAR = 2;
constexpr int BEFORE_TOP = PREVIEW_BASE_Y - PREVIEW_FULL_BAR;  // 12
const char* const ARROW = "→";
const char* const NO_VALUE = "–";

// Rounds the quotient half to even and keeps it between 2 and 90. A NaN or
// an infinite quotient never reaches the integer conversion unclamped.
int clamp_height(double quotient)
{
    if (!(quotient >= MIN_BAR))  // below 2, or NaN
        return MIN_BAR;
    if (quotient >= PREVIEW_FULL_BAR)
        return PREVIEW_FULL_BAR;
    const int h = static_cast<int>(std::nearbyint(quotient));  // default mode: half to even
    return h < MIN_BAR ? MIN_BAR : h;
}

// One X or Y pair of the component drawing at offset x0.
void draw_pair(PreviewDrawing& out, int x0, double orig, std::optional<double> new_val,
               const char* letter, PreviewColor tall)
{
    out.push_back(PreviewItem::rect(x0, BEFORE_TOP, x0 + PREVIEW_BAR_WIDTH, PREVIEW_BASE_Y,
                                    PreviewColor::TextDim));
    const int h = comp_bar_height(orig, new_val);
    const PreviewColor c = after_bar_color(h, tall);
    out.push_back(PreviewItem::rect(x0 + 14, PREVIEW_BASE_Y - h, x0 + 14 + PREVIEW_BAR_WIDTH,
                                    PREVIEW_BASE_Y, c));
    out.push_back(PreviewItem::label(x0 + 7, 112, letter, PreviewColor::TextDim, PreviewFont::Pair));
    out.push_back(PreviewItem::label(x0 + 2, 4, number_text(orig), PreviewColor::TextDim,
                                     PreviewFont::Pair));
    out.push_back(PreviewItem::label(x0 + 19, 94 - h, new_val ? number_text(*new_val) : NO_VALUE, c,
                                     PreviewFont::Pair));
}

} // namespace

PreviewItem PreviewItem::rect(int x0, int y0, int x1, int y1, PreviewColor color)
{
    PreviewItem item;
    item.kind = Kind::Rect;
    item.x0 = x0;
    item.y0 = y0;
    item.x1 = x1;
    item.y1 = y1;
    item.color = color;
    return item;
}

PreviewItem PreviewItem::label(int x, int y, std::string text, PreviewColor color, PreviewFont font)
{
    PreviewItem item;
    item.kind = Kind::Text;
    item.x0 = x;
    item.y0 = y;
    item.text = std::move(text);
    item.color = color;
    item.font = font;
    return item;
}

int hull_bar_height(Whole orig, std::optional<Whole> new_val)
{
    if (!new_val || *new_val == 0 || orig == 0)
        return 0;
    return clamp_height(static_cast<double>(*new_val) * PREVIEW_FULL_BAR / static_cast<double>(orig));
}

int comp_bar_height(double orig, std::optional<double> new_val)
{
    if (!new_val)
        return 0;
    const double base = std::fmax(std::fabs(orig), 0.001);
    return clamp_height(std::fabs(*new_val) * PREVIEW_FULL_BAR / base);
}

PreviewColor after_bar_color(int height, PreviewColor tall)
{
    return height > MIN_BAR ? tall : PreviewColor::Warn;
}

PreviewDrawing preview_empty()
{
    return {PreviewItem::label(100, 60, "No entry selected", PreviewColor::TextDim, PreviewFont::Small)};
}

PreviewDrawing preview_hull(Whole orig, std::optional<Whole> new_val)
{
    PreviewDrawing out;
    if (orig == 0)
        return out;
    out.push_back(PreviewItem::rect(55, BEFORE_TOP, 60, PREVIEW_BASE_Y, PreviewColor::TextDim));
    out.push_back(PreviewItem::label(57, 2, number_text(orig), PreviewColor::TextDim, PreviewFont::Small));
    out.push_back(PreviewItem::label(57, 112, "Before", PreviewColor::TextDim, PreviewFont::Small));
    out.push_back(PreviewItem::label(100, 57, ARROW, PreviewColor::TextDim, PreviewFont::Arrow));
    const int h = hull_bar_height(orig, new_val);
    const PreviewColor c = after_bar_color(h, PreviewColor::Accent2);
    out.push_back(PreviewItem::rect(140, PREVIEW_BASE_Y - h, 145, PREVIEW_BASE_Y, c));
    const bool shown = new_val && *new_val != 0;
    out.push_back(PreviewItem::label(142, 92 - h, shown ? number_text(*new_val) : NO_VALUE, c,
                                     PreviewFont::Small));
    out.push_back(PreviewItem::label(142, 112, "After", PreviewColor::TextDim, PreviewFont::Small));
    return out;
}

PreviewDrawing preview_comp(std::optional<double> x_orig, std::optional<double> y_orig,
                            std::optional<double> x_new, std::optional<double> y_new)
{
    PreviewDrawing out;
    if (x_orig && *x_orig != 0.0)
        draw_pair(out, 20, *x_orig, x_new, "X", PreviewColor::Accent2);
    if (y_orig && *y_orig != 0.0)
        draw_pair(out, 120, *y_orig, y_new, "Y", PreviewColor::Gold);
    out.push_back(PreviewItem::label(100, 57, ARROW, PreviewColor::TextDim, PreviewFont::Arrow));
    return out;
}

} // namespace tolvex
