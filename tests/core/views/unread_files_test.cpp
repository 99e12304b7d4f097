#include "core/views/unread_files.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tolvex;

TEST(UnreadFiles, LineCountsFilesInSingularAndPlural)
{
    EXPECT_EQ(unread_files_line(1), "⚠ 1 data file could not be read – show");
    EXPECT_EQ(unread_files_line(2), "⚠ 2 data files could not be read – show");
    EXPECT_EQ(unread_files_line(10000), "⚠ 10000 data files could not be read – show");
}

TEST(UnreadFiles, BoxListsEveryLineUpToTheLimitThenCountsTheRest)
{
    EXPECT_EQ(unread_files_text({"ShipHulls_A.xml: XML error: mismatched tag at line 4, column 3"}),
              "ShipHulls_A.xml: XML error: mismatched tag at line 4, column 3");
    EXPECT_EQ(unread_files_text({"a.xml: one", "b.xml: two"}), "a.xml: one\nb.xml: two");

    std::vector<std::string> many;
    for (std::size_t i = 0; i < UNREAD_FILES_SHOWN; ++i)
        many.push_back("f" + std::to_string(i) + ".xml: bad");
    std::string all = many[0];
    for (std::size_t i = 1; i < many.size(); ++i)
        all += "\n" + many[i];
    EXPECT_EQ(unread_files_text(many), all) << "exactly the limit: every line";

    many.push_back("last.xml: bad");
    const std::string text = unread_files_text(many);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, static_cast<long>(UNREAD_FILES_SHOWN));
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "… and 2 more");
    EXPECT_EQ(text.find("last.xml"), std::string::npos);
}

// A name cannot break or forge a line of the box.
TEST(UnreadFiles, NamesInTheBoxAreShownAsText)
{
    EXPECT_EQ(unread_files_text({"ShipHulls_a\nFAKE\x1b[2J.xml: not well-formed", "ShipHulls_caf\xe9.xml: bad"}),
              "ShipHulls_a\\x0aFAKE\\x1b[2J.xml: not well-formed\nShipHulls_caf\\xe9.xml: bad");
}
