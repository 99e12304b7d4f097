#pragma once
// The size preview of the detail panels as a list of drawn items: two
// vertical bars per value (before and after) with their number texts. The
// drawing depends only on its arguments; a widget paints the list as it is.

#include "core/model/numbers.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvex {

inline constexpr int PREVIEW_WIDTH = 200;
inline constexpr int PREVIEW_HEIGHT = 120;
inline constexpr int PREVIEW_FULL_BAR = 90;  // height of a before-bar
inline constexpr int PREVIEW_BASE_Y = 102;   // all bars stand on this line
inline constexpr int PREVIEW_BAR_WIDTH = 5;

// Palette names used by the preview.
enum class PreviewColor { TextDim, Accent2, Gold, Warn };
// FONT_SMALL, the arrow's face at 14 points, the pair texts' face at 7 points.
enum class PreviewFont { Small, Arrow, Pair };

struct PreviewItem {
    enum class Kind { Rect, Text };
    Kind kind = Kind::Text;
    // Rect: filled, no outline, from (x0, y0) to (x1, y1), right and bottom
    // edges excluded. Text: centred on (x0, y0); x1 and y1 stay 0.
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    std::string text;  // Text only
    PreviewColor color = PreviewColor::TextDim;
    PreviewFont font = PreviewFont::Small;  // Text only

    static PreviewItem rect(int x0, int y0, int x1, int y1, PreviewColor color);
    static PreviewItem label(int x, int y, std::string text, PreviewColor color, PreviewFont font);
    bool operator==(const PreviewItem&) const = default;
};

using PreviewDrawing = std::vector<PreviewItem>;

// "No entry selected" in the middle of the area.
PreviewDrawing preview_empty();

// Ship hull: the before-bar of `orig` and the after-bar of `new_val`. An
// original of 0 gives an empty drawing (no text at all). An after-bar of
// height 0 (absent or 0 new value) is still listed, with no height.
PreviewDrawing preview_hull(Whole orig, std::optional<Whole> new_val);

// Component: the X pair at the left, the Y pair at the right, the arrow
// between. A pair whose original is absent or 0 is left out; the arrow is
// always drawn.
PreviewDrawing preview_comp(std::optional<double> x_orig, std::optional<double> y_orig,
                            std::optional<double> x_new, std::optional<double> y_new);

// After-bar heights, 0 to 90. 0 when the new value is absent (ship hulls: or
// 0); otherwise the quotient new × 90 / original rounded half to even and
// kept between 2 and 90, also for quotients that overflow a double. Ship
// hulls keep the signs (a negative quotient gives 2); components divide
// |new| by the larger of |original| and 0.001.
int hull_bar_height(Whole orig, std::optional<Whole> new_val);
int comp_bar_height(double orig, std::optional<double> new_val);

// Colour of an after-bar: the pair's colour above 2 pixels, WARN at 2 or less.
PreviewColor after_bar_color(int height, PreviewColor tall);

} // namespace tolvex
