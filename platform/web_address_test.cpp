/*
 * Runs resolveWebAddress over one table of page and address pairs and compares the whole result:
 * kind, path and folder flag. The rows move from plain relative and rooted addresses through
 * escapes and dropped suffixes to the kinds that carry no path.
 */
#include "platform/web_address.h"

#include <gtest/gtest.h>

namespace fp {
namespace {

using Kind = WebTarget::Kind;

TEST(WebAddress, ResolvesAgainstThePageOrTheRootAndLeavesOtherSitesAlone)
{
    struct Case {
        const char* page;
        const char* address;
        Kind kind;
        // Empty for the web's root folder as well as for the kinds without a path, so the kind has
        // to be compared too.
        const char* path;
        bool folder;
    };
    // Some rows sit close to a boundary. In "a%2.htm" the "2" is a hex digit but the "." is not,
    // so the "%" stays; "a:b/c.htm" reads as a scheme, while "pics/a:b.gif" does not. From
    // "shop/list.htm", "../" takes "shop" off again and leaves the root, an empty path.
    const Case cases[] = {
        {"index.htm", "about.htm", Kind::InWeb, "about.htm", false},
        {"shop/list.htm", "item.htm", Kind::InWeb, "shop/item.htm", false},
        {"shop/list.htm", "../index.htm", Kind::InWeb, "index.htm", false},
        {"shop/list.htm", "./pics/a.gif", Kind::InWeb, "shop/pics/a.gif", false},
        {"shop/list.htm", "/index.htm", Kind::InWeb, "index.htm", false},
        {"shop/list.htm", "/", Kind::InWeb, "", true},
        {"shop/list.htm", "../", Kind::InWeb, "", true},
        {"index.htm", "shop/", Kind::InWeb, "shop", true},
        {"index.htm", "My%20Page.htm", Kind::InWeb, "My Page.htm", false},
        {"index.htm", "caf%C3%A9.htm", Kind::InWeb, "caf\xC3\xA9.htm", false},
        {"index.htm", "100%.htm", Kind::InWeb, "100%.htm", false},
        {"index.htm", "a%2.htm", Kind::InWeb, "a%2.htm", false},
        {"index.htm", "About.htm#top", Kind::InWeb, "About.htm", false},
        {"index.htm", "find.htm?q=%2F#x", Kind::InWeb, "find.htm", false},
        {"index.htm", "  about.htm\n", Kind::InWeb, "about.htm", false},
        {"index.htm", "#top", Kind::Here, "", false},
        {"index.htm", "?page=2", Kind::Here, "", false},
        {"index.htm", "", Kind::Here, "", false},
        {"index.htm", "../up.htm", Kind::AboveRoot, "", false},
        {"shop/list.htm", "/../up.htm", Kind::AboveRoot, "", false},
        {"index.htm", "http://example.com/a.htm", Kind::Outside, "", false},
        {"index.htm", "HTTPS://example.com/", Kind::Outside, "", false},
        {"index.htm", "mailto:ann@example.com", Kind::Outside, "", false},
        {"index.htm", "javascript:void(0)", Kind::Outside, "", false},
        {"index.htm", "//cdn.example.com/x.js", Kind::Outside, "", false},
        {"index.htm", "a:b/c.htm", Kind::Outside, "", false},
        {"index.htm", "pics/a:b.gif", Kind::InWeb, "pics/a:b.gif", false},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the checks below are shared by the whole
        // table.
        SCOPED_TRACE(std::string(c.page) + " -> " + c.address);
        const WebTarget target = resolveWebAddress(c.page, c.address);
        EXPECT_EQ(target.kind, c.kind);
        EXPECT_EQ(target.path, c.path);
        EXPECT_EQ(target.folder, c.folder);
    }
}

} // namespace
} // namespace fp
