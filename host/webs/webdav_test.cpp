/*
 * Checks the parts of the WebDAV client that work on text alone, with no server contacted: reading
 * multistatus bodies, building addresses below a folder and comparing entity tags. Small helpers
 * assemble a body as a string, wrap it in the root element and hand it to readPropfindAnswer
 * together with one fixed folder address, which decides whether an href counts as inside or
 * outside. Two of the tests also measure time, to hold the reader to linear cost.
 */
#include "host/webs/webdav.h"
#include "host/webs/web_server.h"

#include <gtest/gtest.h>

#include <chrono>

namespace fphost {
namespace {

// The escaped space and the explicit port make the hrefs below exercise both decoding and the
// comparison of servers. The path ends with '/', as childAddress requires.
dav::Address folder()
{
    return fp::http::parseAddress("http://127.0.0.1:8080/my%20web/");
}

// Declares the prefix D on the root, so the fragments put inside can use it without declaring it
// again.
std::string answer(const std::string& responses)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\">" + responses +
           "</D:multistatus>";
}

// The href goes into the XML as given, so callers pass it already percent-encoded. An empty
// resourcetype makes the member a file, one holding D:collection a folder.
std::string member(const std::string& href, bool collection)
{
    return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop><D:resourcetype>" +
           (collection ? "<D:collection/>" : "") +
           "</D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
}

TEST(PropfindAnswer, ListsTheMembersByDecodedNameInDiskOrderAndNothingOutsideTheFolder)
{
    // Several hrefs are near misses: /my%20webextra.htm shares the folder's text but not its '/',
    // the https one differs only in its scheme, and a%2Fb.htm is a single path segment until
    // decoding turns it into a/b.htm. B.htm comes twice and must be listed once.
    const auto listing = dav::readPropfindAnswer(
        answer(member("/my%20web/", true) + member("/my%20web/images/", true) + member("/my%20web/Zeta.htm", false) +
               member("/my%20web/a%20page.htm", false) + member("http://127.0.0.1:8080/my%20web/Docs/", true) +
               member("/my%20web/B.htm", false) + member("/my%20web/.hidden", false) +
               member("/my%20web/B.htm", false) + member("/my%20web/caf%C3%A9.htm", false) +
               // outside the folder, or names that are not one entry of it
               member("/other/x.htm", false) + member("/my%20web/sub/deep.htm", false) +
               member("http://elsewhere.test/my%20web/far.htm", false) +
               member("https://127.0.0.1:8080/my%20web/tls.htm", false) + member("/my%20web/./", true) +
               member("/my%20web/%2E/", true) + member("/my%20web/%2e%2E/", true) + member("/my%20web/../", true) +
               member("/my%20web/a%2Fb.htm", false) + member("/my%20web/bad%zz.htm", false) +
               member("/my%20webextra.htm", false) + member("relative.htm", false) +
               member("/my%20web/nul%00.htm", false) +
               // control characters, a backslash, and what the server leaves of a cut-off PUT
               member("/my%20web/line%0D%0Abreak.htm", false) + member("/my%20web/esc%1B%5B2J.htm", false) +
               member("/my%20web/tab%09.htm", false) + member("/my%20web/del%7F.htm", false) +
               member("/my%20web/back%5Cslash.htm", false) + member("/my%20web/back%5Cslash/", true) +
               member("/my%20web/.davfs.tmp4711-2", false) + member("/my%20web/.davfs.tmp", false)),
        folder());
    EXPECT_EQ(listing.folders, (std::vector<std::string>{"Docs", "images"}));
    // Byte-wise order puts '.' (0x2E) before capitals and capitals before small letters, so
    // Zeta.htm precedes a page.htm. relative.htm belongs here because an href without a leading
    // '/' is resolved against the folder.
    EXPECT_EQ(listing.files, (std::vector<std::string>{".hidden", "B.htm", "Zeta.htm", "a page.htm", "caf\xC3\xA9.htm",
                                                       "relative.htm"}));
}

TEST(PropfindAnswer, GivesEachFilesEntityTagFromItsSuccessfulPropstat)
{
    const auto withTag = [](const std::string& href, const std::string& prop, const std::string& status) {
        return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop><D:resourcetype/>" + prop +
               "</D:prop><D:status>HTTP/1.1 " + status + "</D:status></D:propstat></D:response>";
    };
    const auto listing = dav::readPropfindAnswer(
        answer(withTag("/my%20web/a.htm", "<D:getetag>\"12-ab\"</D:getetag>", "200 OK") +
               withTag("/my%20web/b.htm", "<D:getetag>W/\"3-cd\"</D:getetag>", "200 OK") +
               withTag("/my%20web/untagged.htm", "", "200 OK") + member("/my%20web/images/", true)),
        folder());
    // The quotes and the W/ prefix stay part of the tag. The file without a getetag and the folder
    // get no entry at all, rather than an empty one.
    EXPECT_EQ(listing.tags, (std::map<std::string, std::string>{{"a.htm", "\"12-ab\""}, {"b.htm", "W/\"3-cd\""}}));
}

TEST(PropfindAnswer, RefusesABodyThatIsNoMultistatusDocument)
{
    // The bare multistatus element has the right local name but not the DAV: namespace. The body
    // that breaks off inside a response must fail as a whole instead of giving a partial listing.
    for (const std::string& body : {std::string(), std::string("<html><body>Index of /</body></html>"),
                                   std::string("<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response>"),
                                   std::string("<multistatus/>"), std::string("\x01\x02 not xml")}) {
        SCOPED_TRACE(body);
        EXPECT_THROW(dav::readPropfindAnswer(body, folder()), fp::HostError);
    }
    // A well-formed answer without members is an empty listing, not an error.
    EXPECT_TRUE(dav::readPropfindAnswer(answer(""), folder()).files.empty());
}

TEST(PropfindAnswer, RefusesAMalformedStatusLineAfterAValidOne)
{
    const std::string valid = "<D:status>HTTP/1.1 200 OK</D:status>";
    const std::string malformed = "<D:status>K</D:status>";
    const std::string propstat = "<D:propstat><D:prop/>";
    // The bad line follows a good one directly in the response, then inside a propstat, then in a
    // propstat after a good response status. A reader that stopped checking at its first valid
    // status would fail here.
    for (const std::string& response : {valid + malformed, propstat + valid + malformed + "</D:propstat>",
                                        valid + propstat + malformed + "</D:propstat>"}) {
        SCOPED_TRACE(response);
        EXPECT_THROW(dav::readPropfindAnswer(answer("<D:response><D:href>/my%20web/a.htm</D:href>" + response +
                                                    "</D:response>"),
                                             folder()),
                     fp::HostError);
    }
}

// Nesting inside a property, each element's namespace declared at the top: looking it up costs
// the XML reader time that grows with the square of the depth.
std::string nestedInAProperty(std::size_t depth)
{
    std::string open;
    std::string close;
    for (std::size_t level = 0; level < depth; ++level) {
        open += "<D:n>";
        close += "</D:n>";
    }
    return "<D:response><D:href>/my%20web/a.htm</D:href><D:propstat><D:prop>" + open + close +
           "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
}

template <typename Call>
double secondsOf(Call call)
{
    // steady_clock does not jump when the system's time is set. An exception from the call would
    // leave without giving a time, so the nesting test catches inside its lambda.
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(PropfindAnswer, NestingUpToItsBoundIsReadAndDeeperIsRefusedAtOnce)
{
    // multistatus, response, propstat and prop make 4 levels, so 64 more reach the bound of 68
    // exactly; the 65 tried at the end make 69 and are refused.
    EXPECT_EQ(dav::readPropfindAnswer(answer(nestedInAProperty(64)), folder()).files,
              (std::vector<std::string>{"a.htm"}));
    // Built before the clock starts, so that only the reading is measured.
    const std::string deep = answer(nestedInAProperty(200'000));
    const double seconds = secondsOf([&] {
        try {
            dav::readPropfindAnswer(deep, folder());
            ADD_FAILURE() << "an answer nested 200,000 deep was read";
        } catch (const fp::HostError& e) {
            // The wording shows that the depth bound refused the body and not some other parse
            // error.
            EXPECT_NE(std::string(e.what()).find("levels deep"), std::string::npos) << e.what();
        }
    });
    EXPECT_LT(seconds, 0.5);
    EXPECT_THROW(dav::readPropfindAnswer(answer(nestedInAProperty(65)), folder()), fp::HostError);
}

TEST(PropfindAnswer, ManyMembersAreReadInLinearTime)
{
    const auto membersOf = [](std::size_t count) {
        std::string responses;
        for (std::size_t i = 0; i < count; ++i)
            responses += member("/my%20web/f" + std::to_string(i) + ".htm", false);
        return answer(responses);
    };
    const std::string few = membersOf(5'000);
    const std::string many = membersOf(40'000);
    std::size_t listed = 0;
    // If 5,000 members take 0.01 s, the limit is 20 * 0.01 + 0.05 = 0.25 s: linear reading needs
    // about 0.08 s, quadratic about 0.64 s. The fixed 0.05 s absorbs timer noise when the small
    // run is very short.
    const double fewSeconds = secondsOf([&] { dav::readPropfindAnswer(few, folder()); });
    const double manySeconds = secondsOf([&] { listed = dav::readPropfindAnswer(many, folder()).files.size(); });
    EXPECT_EQ(listed, 40'000u);
    // Eight times the members, well under the sixty-four times a quadratic reading takes.
    EXPECT_LT(manySeconds, 20 * fewSeconds + 0.05) << fewSeconds << " s for 5,000, " << manySeconds << " s for 40,000";
}

TEST(ServerAddresses, NamesAreEscapedAndPagesStayInsideTheWeb)
{
    // Left unescaped, '#' would start a fragment and '?' a query, and the address would name
    // another resource.
    EXPECT_EQ(dav::childAddress(folder(), "a page#1?.htm", false).text(),
              "http://127.0.0.1:8080/my%20web/a%20page%231%3f.htm");
    EXPECT_EQ(dav::childAddress(folder(), "images", true).path, "/my%20web/images/");
    // In a page's path '/' separates the parts and stays, while the space within a part is
    // escaped.
    EXPECT_EQ(serverPageAddress(folder(), "news/to day.htm").path, "/my%20web/news/to%20day.htm");
    // An empty part, as in a//b.htm, is refused like the dot parts. news/../../x.htm would end one
    // level above the web, although it starts inside it.
    for (const std::string bad : {"", "/etc/passwd", "../x.htm", "news/../../x.htm", "a//b.htm", "./a.htm"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(serverPageAddress(folder(), bad), fp::HostError);
    }
    // The scheme is matched without regard to case.
    EXPECT_TRUE(isServerAddress("HTTPS://example.test/"));
    EXPECT_FALSE(isServerAddress("file:///home/ann/webs/shop"));
    EXPECT_FALSE(isServerAddress("ftp://example.test/"));
}

TEST(EntityTags, AWeakTagNamesTheSameContentAsItsStrongForm)
{
    EXPECT_TRUE(dav::sameEntity("W/\"3-66a\"", "\"3-66a\""));
    EXPECT_TRUE(dav::sameEntity("\"3-66a\"", "\"3-66a\""));
    EXPECT_FALSE(dav::sameEntity("\"3-66a\"", "\"3-66b\""));
    // Two missing tags are no proof of equal content, so empty does not match empty.
    EXPECT_FALSE(dav::sameEntity("", ""));
    EXPECT_TRUE(dav::isWeak("W/\"x\""));
    EXPECT_FALSE(dav::isWeak("\"x\""));
}

} // namespace
} // namespace fphost
