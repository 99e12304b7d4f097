/*
 * Checks the row tags of the tables: row_tag picks a tag from an entry's status and its index,
 * status_lbl_txt gives a label only for New and Conflict, and every mark's name reads back to that
 * mark.
 */
#include "core/views/row_tags.h"

#include <gtest/gtest.h>

namespace tolvex {
namespace {

TEST(RowTags, StatusMarkFollowsStatusAndIndex)
{
    struct Case {
        EntryStatus status;
        std::size_t index;
        const char* tag;
    };
    // Only Normal rows depend on the index here: 0 and 4 give normal, 5 gives normal_b, while New
    // and Conflict keep their tag at 4 and 5.
    const Case cases[] = {
        {EntryStatus::Normal, 0, "normal"},   {EntryStatus::Normal, 4, "normal"},
        {EntryStatus::Normal, 5, "normal_b"}, {EntryStatus::New, 5, "new"},
        {EntryStatus::New, 4, "new"},         {EntryStatus::Conflict, 5, "conflict"},
        {EntryStatus::Conflict, 4, "conflict"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row_tag(c.status, c.index), c.tag) << c.index;
}

TEST(RowTags, StatusLabelIsEmptyForNormal)
{
    EXPECT_EQ(status_lbl_txt(EntryStatus::New), "new");
    EXPECT_EQ(status_lbl_txt(EntryStatus::Conflict), "conflict");
    EXPECT_EQ(status_lbl_txt(EntryStatus::Normal), "");
}

TEST(RowTags, MarkNamesReadBack)
{
    for (RowMark m : {RowMark::Normal, RowMark::NormalB, RowMark::New, RowMark::Conflict,
                      RowMark::SearchHit})
        EXPECT_EQ(mark_from_name(mark_name(m)), m);
    // A name no mark has, and the empty name, give no mark.
    EXPECT_FALSE(mark_from_name("hit"));
    EXPECT_FALSE(mark_from_name(""));
}

} // namespace
} // namespace tolvex
