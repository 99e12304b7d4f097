#include "core/views/size_preview.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace tolvex;

namespace tolvex {
// Readable failures: rect(x0,y0-x1,y1 colour) or text("…" at x,y colour font).
void PrintTo(const PreviewItem& item, std::ostream* os)
{
    if (item.kind == PreviewItem::Kind::Rect)
        *os << "rect(" << item.x0 << "," << item.y0 << "-" << item.x1 << "," << item.y1 << " c"
            << static_cast<int>(item.color) << ")";
    else
        *os << "text(\"" << item.text << "\" at " << item.x0 << "," << item.y0 << " c"
            << static_cast<int>(item.color) << " f" << static_cast<int>(item.font) << ")";
}
} // namespace tolvex

namespace {

using C = PreviewColor;
using F = PreviewFont;
using Item = PreviewItem;

TEST(SizePreview, EmptyStateIsOneDimTextInTheMiddle)
{
    EXPECT_EQ(preview_empty(), (PreviewDrawing{Item::label(100, 60, "No entry selected", C::TextDim, F::Small)}));
}

struct HullCase {
    Whole orig;
    std::optional<Whole> new_val;
    int height;
    C colour;
    const char* text;
};

TEST(SizePreview, ShipHullDrawingItemByItem)
{
    const HullCase cases[] = {
        {12, 2, 15, C::Accent2, "2"},
        {12, 1, 8, C::Accent2, "1"},     // 7.5: half to even
        {4, 1, 22, C::Accent2, "1"},     // 22.5: half to even
        {36, 1, 2, C::Warn, "1"},        // 2.5 goes to 2: warning
        {100, 1, 2, C::Warn, "1"},       // 0.9 raised to 2
        {12, 30, 90, C::Accent2, "30"},  // 225 lowered to 90
        {12, std::nullopt, 0, C::Warn, "–"},
        {12, 0, 0, C::Warn, "–"},
        {-12, 2, 2, C::Warn, "2"},       // negative quotient: raised to 2
        {1, 9'000'000'000'000'000'000, 90, C::Accent2, "9000000000000000000"},
    };
    for (const HullCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orig << " -> " << (c.new_val ? *c.new_val : -999));
        EXPECT_EQ(hull_bar_height(c.orig, c.new_val), c.height);
        const PreviewDrawing expected = {
            Item::rect(55, 12, 60, 102, C::TextDim),
            Item::label(57, 2, std::to_string(c.orig), C::TextDim, F::Small),
            Item::label(57, 112, "Before", C::TextDim, F::Small),
            Item::label(100, 57, "→", C::TextDim, F::Arrow),
            Item::rect(140, 102 - c.height, 145, 102, c.colour),
            Item::label(142, 92 - c.height, c.text, c.colour, F::Small),
            Item::label(142, 112, "After", C::TextDim, F::Small),
        };
        EXPECT_EQ(preview_hull(c.orig, c.new_val), expected);
    }
}

TEST(SizePreview, ShipHullWithOriginalZeroDrawsNothing)
{
    EXPECT_TRUE(preview_hull(0, 5).empty());
    EXPECT_TRUE(preview_hull(0, std::nullopt).empty());
}

struct PairCase {
    double orig;
    std::optional<double> new_val;
    int height;
    bool warn;
    const char* text;
};

// The five items of one pair at offset x0.
PreviewDrawing pair_items(int x0, const char* letter, C tall, double orig, const PairCase& c)
{
    const C colour = c.warn ? C::Warn : tall;
    return {
        Item::rect(x0, 12, x0 + 5, 102, C::TextDim),
        Item::rect(x0 + 14, 102 - c.height, x0 + 19, 102, colour),
        Item::label(x0 + 7, 112, letter, C::TextDim, F::Pair),
        Item::label(x0 + 2, 4, number_text(orig), C::TextDim, F::Pair),
        Item::label(x0 + 19, 94 - c.height, c.text, colour, F::Pair),
    };
}

TEST(SizePreview, ComponentPairsItemByItem)
{
    const PairCase cases[] = {
        {1.0, 0.17, 15, false, "0.17"},
        {0.75, 0.12, 14, false, "0.12"},
        {1.0, 1.0, 90, false, "1.0"},
        {2.0, 0.05, 2, true, "0.05"},
        {1.0, 0.0, 2, true, "0.0"},  // present zero: raised to 2
        {1.0, std::nullopt, 0, true, "–"},
        {-1.0, -0.5, 45, false, "-0.5"},
        {0.0005, 0.0005, 45, false, "0.0005"},  // divides by the floor 0.001
        {1.0, 1e308, 90, false, "1e+308"},      // quotient beyond a double
    };
    const Item arrow = Item::label(100, 57, "→", C::TextDim, F::Arrow);
    for (const PairCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orig << " -> " << (c.new_val ? *c.new_val : -999.0));
        EXPECT_EQ(comp_bar_height(c.orig, c.new_val), c.height);

        PreviewDrawing x_only = pair_items(20, "X", C::Accent2, c.orig, c);
        x_only.push_back(arrow);
        EXPECT_EQ(preview_comp(c.orig, std::nullopt, c.new_val, 3.0), x_only);

        PreviewDrawing y_only = pair_items(120, "Y", C::Gold, c.orig, c);
        y_only.push_back(arrow);
        EXPECT_EQ(preview_comp(0.0, c.orig, 5.0, c.new_val), y_only);
    }
}

TEST(SizePreview, ComponentDrawsXThenYThenTheArrow)
{
    const PreviewDrawing both = preview_comp(1.0, 2.0, 0.17, std::nullopt);
    ASSERT_EQ(both.size(), 11u);
    EXPECT_EQ(both[0], Item::rect(20, 12, 25, 102, C::TextDim));
    EXPECT_EQ(both[4], Item::label(39, 79, "0.17", C::Accent2, F::Pair));
    EXPECT_EQ(both[5], Item::rect(120, 12, 125, 102, C::TextDim));
    EXPECT_EQ(both[7], Item::label(127, 112, "Y", C::TextDim, F::Pair));
    EXPECT_EQ(both[9], Item::label(139, 94, "–", C::Warn, F::Pair));
    EXPECT_EQ(both[10], Item::label(100, 57, "→", C::TextDim, F::Arrow));

    // Both originals absent or 0: the arrow alone.
    const PreviewDrawing arrow_only = {Item::label(100, 57, "→", C::TextDim, F::Arrow)};
    EXPECT_EQ(preview_comp(std::nullopt, std::nullopt, 1.0, 1.0), arrow_only);
    EXPECT_EQ(preview_comp(0.0, std::nullopt, std::nullopt, 1.0), arrow_only);
}

} // namespace
