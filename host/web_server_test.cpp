/*
 * Checks the two parts of the server web that need no server: which links of an index page become
 * entries, and which addresses count as server webs.
 */
#include "host/web_server.h"

#include <gtest/gtest.h>

namespace fphost {
namespace {

TEST(DirectoryIndex, FoldersEndWithASlashAndOnlyPlainRelativeLinksCount)
{
    // The links mix quoted, single-quoted and bare values, and about.htm appears twice to show
    // that a name is kept once.
    const auto listing = parseDirectoryIndex(R"(<html><body><h1>Index of /shop</h1>
<a href="?C=N;O=D">Name</a> <a href="../">Parent Directory</a> <a href="/">root</a>
<a href="images/">images/</a> <A HREF='Zeta.htm'>Zeta</A> <a href=about.htm>about</a>
<a href="my%20page.htm">my page</a> <a href="http://elsewhere.test/x.htm">x</a>
<a href="index.htm#top">top</a> <a href="a/b.htm">deep</a> <a href="about.htm">again</a>
<a href="Docs/">Docs</a> <a href="Q&amp;A.htm">Q&amp;A</a></body></html>)");
    // Upper case sorts before lower case in byte order, so "Docs" precedes "images" and "Zeta.htm"
    // precedes "about.htm".
    EXPECT_EQ(listing.folders, (std::vector<std::string>{"Docs", "images"}));
    EXPECT_EQ(listing.files, (std::vector<std::string>{"Q&A.htm", "Zeta.htm", "about.htm", "my page.htm"}));
}

TEST(DirectoryIndex, OnlyHttpAddressesAreServerWebs)
{
    EXPECT_TRUE(isServerAddress("http://127.0.0.1:8080/shop"));
    EXPECT_TRUE(isServerAddress("HTTPS://example.test/"));
    EXPECT_FALSE(isServerAddress("file:///home/ann/webs/shop"));
    EXPECT_FALSE(isServerAddress("ftp://example.test/"));
}

} // namespace
} // namespace fphost
