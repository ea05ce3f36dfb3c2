#include "store/web_location.h"

#include <gtest/gtest.h>

namespace tolvari::store {
namespace {

struct LocationCase {
    std::string url;
    bool onDisk;
    std::string folder; // only for disk webs
};

const LocationCase kLocations[] = {
    {"file:///home/ann/webs/shop", true, "/home/ann/webs/shop"},
    {"file:///home/ann/My Webs/shop", true, "/home/ann/My Webs/shop"},
    {"file:///tmp/a/file:///b", true, "/tmp/a/b"},
    // a server address that holds the scheme further on still counts as on disk
    {"http://example.com/x?file:///y", true, "/http://example.com/x?y"},
    {"http://example.com/shop", false, ""},
    {"https://127.0.0.1:8080", false, ""},
    {"FILE:///home/ann", false, ""},
};

TEST(WebLocation, TellsDiskWebsAndTheirFolders)
{
    for (const auto& c : kLocations) {
        EXPECT_EQ(isDiskWeb(c.url), c.onDisk) << c.url;
        if (c.onDisk) {
            EXPECT_EQ(diskWebFolder(c.url), c.folder) << c.url;
        }
    }
}

} // namespace
} // namespace tolvari::store
