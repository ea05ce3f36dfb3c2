/*
 * Runs previewTargetOf over tables of addresses, first against a web on disk, then against one on
 * a server. A page below the web's root must come back as WebPage with its path from that root,
 * anything else as Address with its text unchanged. Failures print the address, which tells the
 * rows apart.
 */
#include "host/preview/page_preview.h"

#include <gtest/gtest.h>

namespace fphost {
namespace {

TEST(PreviewTarget, PagesOfTheWebOpenThereAndEverythingElseGoesToTheOpener)
{
    using Kind = PreviewTarget::Kind;
    const std::string web = "file:///home/ann/shop";
    struct Case {
        const char* address;
        Kind kind;
        const char* where;
    };
    // The third row is resolved and decoded: news/../about%20us.htm?x=1 gives "about us.htm",
    // without its query. The picture lies in the web but is no page, and "shopping" merely begins
    // like "shop".
    const Case cases[] = {
        {"file:///home/ann/shop/products.htm", Kind::WebPage, "products.htm"},
        {"file:///home/ann/shop/news/today.html#top", Kind::WebPage, "news/today.html"},
        {"file:///home/ann/shop/news/../about%20us.htm?x=1", Kind::WebPage, "about us.htm"},
        {"file:///home/ann/shop/images/logo.gif", Kind::Address, "file:///home/ann/shop/images/logo.gif"},
        {"file:///home/ann/shop/../other/index.htm", Kind::Address, "file:///home/ann/shop/../other/index.htm"},
        {"file:///home/ann/shopping/index.htm", Kind::Address, "file:///home/ann/shopping/index.htm"},
        {"https://store.example.com/cgi-bin/x.pl?a=1", Kind::Address, "https://store.example.com/cgi-bin/x.pl?a=1"},
        {"mailto:ann@example.com", Kind::Address, "mailto:ann@example.com"},
    };
    for (const auto& c : cases) {
        const auto target = previewTargetOf(c.address, web);
        EXPECT_EQ(target.kind, c.kind) << c.address;
        EXPECT_EQ(target.where, c.where) << c.address;
    }
    // Both rows share the host, so the web's path has to decide.
    const std::string server = "https://example.com/webs/shop";
    for (const auto& c : {Case{"https://example.com/webs/shop/news/a.htm", Kind::WebPage, "news/a.htm"},
                          Case{"https://example.com/webs/other/a.htm", Kind::Address,
                               "https://example.com/webs/other/a.htm"}}) {
        const auto target = previewTargetOf(c.address, server);
        EXPECT_EQ(target.kind, c.kind) << c.address;
        EXPECT_EQ(target.where, c.where) << c.address;
    }
}

} // namespace
} // namespace fphost
