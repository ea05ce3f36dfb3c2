/*
 * Checks the list's order, limit and removal on plain values, then a round trip through the
 * settings.
 */
#include "host/webs/recent_webs.h"

#include "platform/test_home.h"

#include <gtest/gtest.h>

namespace fphost {
namespace {

using Webs = std::vector<std::string>;

TEST(RecentWebs, TheWebGoesFirstOnceAndTheListStaysAtEight)
{
    EXPECT_EQ(withRecentWeb({}, "/a"), Webs{"/a"});
    EXPECT_EQ(withRecentWeb({"/a", "/b", "/c"}, "/c"), (Webs{"/c", "/a", "/b"}));
    // Nine webs for eight places: "8", the oldest, falls off the end.
    EXPECT_EQ(withRecentWeb({"1", "2", "3", "4", "5", "6", "7", "8"}, "9"),
              (Webs{"9", "1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(withoutWeb({"/a", "/b"}, "/a"), Webs{"/b"});
}

TEST(RecentWebs, AreKeptInThePerUserSettings)
{
    fp::testing::TempHome home;
    EXPECT_EQ(loadRecentWebs(), Webs{});
    saveRecentWebs({"/home/ann/shop", "https://example.com/webs/shop"});
    EXPECT_EQ(loadRecentWebs(), (Webs{"/home/ann/shop", "https://example.com/webs/shop"}));
    // Saving one web after two must also clear the second slot, or the old address would be loaded
    // again.
    saveRecentWebs({"/x"});
    EXPECT_EQ(loadRecentWebs(), Webs{"/x"});
}

} // namespace
} // namespace fphost
