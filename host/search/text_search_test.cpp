/*
 * Checks TextSearch on literal pages: where find places its matches, what replaceInBytes gives
 * back and what is refused, and at the end which names isTextPageName takes. Three tests loop over
 * tables of cases, each traced by its name so that a failure tells its row. Matches are cut down
 * to Place values for comparison, and their byte offsets have a test of their own. SearchOptions
 * is filled by position: the text, whether it is a pattern, match case, whole words.
 */
#include "host/search/text_search.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace fphost {
namespace {

// What the tables spell out of a match. The printer makes a failed comparison readable, as 3:2+4
// "scart".
struct Place {
    std::size_t line, column, length;
    std::string lineText;
    bool operator==(const Place&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Place& p)
    {
        return out << p.line << ":" << p.column << "+" << p.length << " \"" << p.lineText << "\"";
    }
};

// Keeps the order of the matches, so that comparing the lists also checks the order in which find
// returns them.
std::vector<Place> placesOf(const std::vector<TextMatch>& matches)
{
    std::vector<Place> places;
    for (const auto& m : matches)
        places.push_back({m.line, m.column, m.length, m.lineText});
    return places;
}

TEST(TextSearch, FindsByTextPatternCaseAndWholeWord)
{
    const std::string page = "<p>Cart carts</p>\r\n<b>cart</b> caf\xC3\xA9 cart.\r\nscart";
    const std::string line2 = "<b>cart</b> caf\xC3\xA9 cart.";
    struct Case {
        const char* name;
        SearchOptions options;
        std::vector<Place> places;
    };
    // Whole words leave out carts and scart. The pattern with $ must match before a CRLF and not
    // take the CR in: column 21, length 2. The page holds no x, so x* could match nothing but
    // empty runs, which are not reported.
    const Case cases[] = {
        {"plain, any case",
         {"cart", false, false, false},
         {{1, 4, 4, "<p>Cart carts</p>"}, {1, 9, 4, "<p>Cart carts</p>"}, {2, 4, 4, line2}, {2, 18, 4, line2},
          {3, 2, 4, "scart"}}},
        {"plain, match case", {"Cart", false, true, false}, {{1, 4, 4, "<p>Cart carts</p>"}}},
        {"plain, match case, found by a byte inside it", {"rt</b>", false, true, false}, {{2, 6, 6, line2}}},
        {"plain, match case, in the last bytes", {"scart", false, true, false}, {{3, 1, 5, "scart"}}},
        {"plain, match case, longer than the page", {page + "x", false, true, false}, {}},
        {"whole words", {"cart", false, false, true}, {{1, 4, 4, "<p>Cart carts</p>"}, {2, 4, 4, line2}, {2, 18, 4, line2}}},
        {"a pattern", {"c[a-z]+s\\b", true, true, false}, {{1, 9, 5, "<p>Cart carts</p>"}}},
        {"a pattern of a character beyond ASCII", {"\\w+\xC3\xA9", true, false, true}, {{2, 13, 4, line2}}},
        {"a pattern, whole words and any case", {"ca.t", true, false, true},
         {{1, 4, 4, "<p>Cart carts</p>"}, {2, 4, 4, line2}, {2, 18, 4, line2}}},
        {"special characters of a plain text", {"t.", false, false, false}, {{2, 21, 2, line2}}},
        {"a pattern at the end of a line before CRLF", {"t\\.$", true, false, false}, {{2, 21, 2, line2}}},
        {"an empty match is none", {"x*", true, false, false}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placesOf(TextSearch(c.options).find(page)), c.places);
    }
}

TEST(TextSearch, LinesEndAtCrlfLfAndALoneCrAsInTheEditor)
{
    struct Case {
        const char* name;
        std::string page;
        std::vector<Place> places;
    };
    const Case cases[] = {
        {"CRLF", "a cart\r\n\r\nb \xC3\xA9 cart", {{1, 3, 4, "a cart"}, {3, 5, 4, "b \xC3\xA9 cart"}}},
        {"LF", "a cart\n\nb \xC3\xA9 cart", {{1, 3, 4, "a cart"}, {3, 5, 4, "b \xC3\xA9 cart"}}},
        {"CR", "a cart\r\rb \xC3\xA9 cart", {{1, 3, 4, "a cart"}, {3, 5, 4, "b \xC3\xA9 cart"}}},
        {"a mix", "cart\r\n\rx\ncart cart\r\r\ncart\n",
         {{1, 1, 4, "cart"}, {4, 1, 4, "cart cart"}, {4, 6, 4, "cart cart"}, {6, 1, 4, "cart"}}},
        {"a CRLF across eight bytes", "abcdefg\r\ncart", {{2, 1, 4, "cart"}}},
        {"a long CR page", std::string(40, 'x') + "\r" + std::string(40, 'y') + "\rz cart",
         {{3, 3, 4, "z cart"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placesOf(TextSearch({"cart", false, true, false}).find(c.page)), c.places);
    }
}

TEST(TextSearch, MatchesAreByteRangesOfTheText)
{
    // The second word starts at byte 11 (5 + 1 + 4 + 1) but at column 7, since the four-byte
    // character counts as one column.
    const std::string page = "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 \xC3\xA9t\xC3\xA9";
    for (bool regex : {false, true}) {
        const auto matches = TextSearch({"\xC3\xA9t\xC3\xA9", regex, true, false}).find(page);
        ASSERT_EQ(matches.size(), 2u);
        EXPECT_EQ(page.substr(matches[1].start, matches[1].end - matches[1].start), "\xC3\xA9t\xC3\xA9");
        EXPECT_EQ(matches[1].column, 7u);
    }
}

TEST(TextSearch, ReplaceAllKeepsEveryByteOutsideTheMatches)
{
    struct Case {
        const char* name;
        SearchOptions options;
        std::string bytes, with, expected;
        std::size_t count;
    };
    // A byte such as E9 before a CR is not valid UTF-8, so that page is taken as Windows-1252. The
    // replacement comes in UTF-8 and is written in the page's encoding: the euro sign becomes the
    // byte 80. With case ignored, C9 matches too, which makes three.
    const Case cases[] = {
        {"UTF-8 with CRLF", {"cart", false, false, true}, "<p>Cart\r\n carts\r\n\xC3\xA9 cart</p>\r\n", "basket",
         "<p>basket\r\n carts\r\n\xC3\xA9 basket</p>\r\n", 2},
        {"Windows-1252 with bare CR and LF", {"caf.", true, true, false}, "caf\xE9\r\x80 caf\xE9\n\x81", "th\xC3\xA9",
         "th\xE9\r\x80 th\xE9\n\x81", 2},
        {"a longer replacement in Windows-1252", {"\xC3\xA9", false, false, false}, "\xE9\xE9 x \xC9", "\xE2\x82\xAC!",
         "\x80!\x80! x \x80!", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto replaced = TextSearch(c.options).replaceInBytes(c.bytes, c.with);
        ASSERT_TRUE(replaced);
        EXPECT_EQ(replaced->bytes, c.expected);
        EXPECT_EQ(replaced->count, c.count);
    }
    // Without a match there is no result at all, not an unchanged copy; planReplaceInWeb leaves a
    // page out of its plan by this.
    EXPECT_FALSE(TextSearch({"none", false, false, false}).replaceInBytes("<p>cart</p>", "x"));
}

TEST(TextSearch, RefusesWhatItCannotDo)
{
    EXPECT_THROW(TextSearch({"", false, false, false}), fp::HostError);
    // A broken pattern is refused when the search is built, before a page is read. The same
    // characters are fine as plain text.
    EXPECT_THROW(TextSearch({"(unclosed", true, false, false}), fp::HostError);
    EXPECT_NO_THROW(TextSearch({"(unclosed", false, false, false}));
    // Windows-1252 cannot hold a snowman.
    EXPECT_THROW(TextSearch({"cart", false, false, false}).replaceInBytes("caf\xE9 cart", "\xE2\x98\x83"),
                 fp::EncodingError);
}

TEST(TextPageNames, TextPagesButNeverPictures)
{
    for (const char* name : {"index.htm", "a/B.HTML", "style.css", "menu.js", "items.txt", "feed.xml", "x.asp"})
        EXPECT_TRUE(isTextPageName(name)) << name;
    // The last name has its dots in the folder part, so the file itself has no extension.
    for (const char* name : {"logo.gif", "a.png", "icon.svg", "props.tvx", "README", ".css.d/x"})
        EXPECT_FALSE(isTextPageName(name)) << name;
}

} // namespace
} // namespace fphost
