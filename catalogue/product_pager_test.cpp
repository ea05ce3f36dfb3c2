/*
 * Checks the page limits that ProductPager keeps as it moves through lists shorter than, equal to
 * and longer than a page. Lists are built by running generated lines through the real cleaner, and
 * each code carries its own index, so a page can be checked against the codes it points at.
 */
#include "catalogue/product_pager.h"

#include <gtest/gtest.h>

#include <utility>

namespace tolvari {
namespace {

// Discards the cleaned text, as only the codes matter here.
class NoScratch : public ScratchSink {
public:
    void write(std::string_view) override {}
};

// Gives P0, P1 and so on, so the code at index i is "P" followed by i.
ProductCodes codes(std::size_t count)
{
    std::string items;
    for (std::size_t i = 0; i < count; ++i)
        items += "P" + std::to_string(i) + ";x\r\n";
    NoScratch scratch;
    return CleanItemText(items, {';', false, false}, scratch);
}

using Range = std::pair<std::size_t, std::size_t>; // first and last index shown

// Needs a list that is not empty: the last index is pageEnd() - 1, which would wrap round at 0.
Range shown(const ProductPager& pager)
{
    EXPECT_LT(pager.pageBegin(), pager.pageEnd());
    EXPECT_LE(pager.pageEnd(), pager.codes().size());
    EXPECT_EQ(pager.codes()[pager.pageBegin()], "P" + std::to_string(pager.pageBegin()));
    return {pager.pageBegin(), pager.pageEnd() - 1};
}

TEST(ProductPager, ShortListShowsAllAndDisablesPaging)
{
    for (std::size_t count : {1u, 29u}) {
        ProductPager pager;
        pager.reset(codes(count));
        EXPECT_EQ(shown(pager), Range(0, count - 1));
        EXPECT_EQ(pager.pageEnd(), count);
        EXPECT_FALSE(pager.pagingEnabled()) << count;
    }
}

TEST(ProductPager, EmptyList)
{
    ProductPager pager;
    pager.reset({});
    EXPECT_EQ(pager.pageBegin(), 0u);
    EXPECT_EQ(pager.pageEnd(), 0u);
    EXPECT_FALSE(pager.pagingEnabled());
    EXPECT_FALSE(pager.forward());
    // Going back on an empty list shows the first page again, which is still 0 to 0.
    pager.back();
    EXPECT_EQ(pager.pageEnd(), 0u);
}

TEST(ProductPager, ExactlyOnePage)
{
    ProductPager pager;
    pager.reset(codes(30));
    EXPECT_TRUE(pager.pagingEnabled());
    EXPECT_EQ(shown(pager), Range(0, 29));
    // The page already ends at the list's end, so forward() refuses and leaves it in place.
    EXPECT_FALSE(pager.forward());
    EXPECT_EQ(shown(pager), Range(0, 29));
    pager.back();
    EXPECT_EQ(shown(pager), Range(0, 29));
    EXPECT_EQ(pager.pageEnd(), 30u);
}

TEST(ProductPager, SeventyFiveCodes)
{
    ProductPager pager;
    pager.reset(codes(75));
    EXPECT_TRUE(pager.pagingEnabled());
    EXPECT_EQ(shown(pager), Range(0, 29));
    EXPECT_TRUE(pager.forward());
    EXPECT_EQ(shown(pager), Range(30, 59));
    EXPECT_TRUE(pager.forward());
    EXPECT_EQ(shown(pager), Range(60, 74));
    EXPECT_FALSE(pager.forward());
    EXPECT_EQ(shown(pager), Range(60, 74));
    // From end 75, back() sets the start to 75 - 60 = 15 and the end to 45, overlapping the
    // earlier pages. The next step finds 45 below 60 and returns to the first page.
    pager.back();
    EXPECT_EQ(shown(pager), Range(15, 44));
    EXPECT_EQ(pager.pageEnd(), 45u);
    pager.back();
    EXPECT_EQ(shown(pager), Range(0, 29));
    pager.back();
    EXPECT_EQ(shown(pager), Range(0, 29));
}

TEST(ProductPager, ResetStartsAgainFromTheFirstPage)
{
    ProductPager pager;
    pager.reset(codes(75));
    pager.forward();
    // Replaces the list while its second page is showing; the old position must not carry over.
    pager.reset(codes(40));
    EXPECT_EQ(shown(pager), Range(0, 29));
    EXPECT_TRUE(pager.forward());
    EXPECT_EQ(shown(pager), Range(30, 39));
}

} // namespace
} // namespace tolvari
