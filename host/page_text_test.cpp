/*
 * Checks the choice of encoding, the round trip to the page's bytes, the offsets by character and
 * the names taken for HTML pages.
 */
#include "host/page_text.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

namespace fphost {
namespace {

TEST(PageText, Utf8PagesAreTakenAsTheyAre)
{
    const auto page = decodePage("<p>caf\xC3\xA9</p>\r\n");
    EXPECT_EQ(page.encoding, PageEncoding::Utf8);
    EXPECT_EQ(page.text, "<p>caf\xC3\xA9</p>\r\n");
}

TEST(PageText, OtherPagesAreReadAsWindows1252AndWrittenBackAlike)
{
    // The E9 is followed by a space instead of a continuation byte, so this cannot be UTF-8.
    // Decoded, é takes two bytes and the euro sign three; encoding must give back the single ones.
    const std::string bytes = "<p>caf\xE9 \x80 5</p>";
    const auto page = decodePage(bytes);
    EXPECT_EQ(page.encoding, PageEncoding::Windows1252);
    EXPECT_EQ(page.text, "<p>caf\xC3\xA9 \xE2\x82\xAC 5</p>");
    EXPECT_EQ(encodePage(page.text, page.encoding), bytes);
}

TEST(PageText, AWindows1252PageRefusesACharacterItCannotHold)
{
    // U+2603 has no place in Windows-1252, and the conversion throws rather than put a substitute
    // into the page.
    EXPECT_THROW(encodePage("\xE2\x98\x83", PageEncoding::Windows1252), fp::EncodingError);
    EXPECT_EQ(encodePage("\xE2\x98\x83", PageEncoding::Utf8), "\xE2\x98\x83");
}

TEST(PageText, Utf8Validity)
{
    struct Case {
        const char* bytes;
        bool valid;
    };
    // The invalid ones are a cut-off character, an overlong form, a surrogate, lead bytes without
    // their continuation and a value above U+10FFFF.
    const Case cases[] = {
        {"plain", true},          {"\xC3\xA9", true},     {"\xF0\x9F\x98\x80", true},
        {"\xC3", false},          {"\xC0\xAF", false},    {"\xED\xA0\x80", false},
        {"\xE9t\xE9", false},     {"\xF4\x90\x80\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(PageText, CharacterOffsetsCountCodePoints)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\r\nb"; // a é € CR LF b
    EXPECT_EQ(charCount(text), 6u);
    // CR and LF count as a character each. Index 6 is the end, at byte 9, and index 7 is held
    // there.
    const std::size_t bytes[] = {0, 1, 3, 6, 7, 8, 9, 9};
    for (std::size_t index = 0; index < std::size(bytes); ++index) {
        EXPECT_EQ(byteOffsetOfChar(text, index), bytes[index]) << index;
        // Past the end the way back is lost: byte 9 gives 6, not 7.
        if (index <= 6) {
            EXPECT_EQ(charIndexOfByte(text, bytes[index]), index) << index;
        }
    }
}

TEST(PageText, OnlyHtmlPagesTakePastedHtml)
{
    for (const char* name : {"index.htm", "shop/Cart.HTML", "news.shtml", "order.asp", "find.php"})
        EXPECT_TRUE(isHtmlPageName(name)) << name;
    // Only the last dot of the last path part decides, so a backup's second extension and a folder
    // named like a page do not count.
    for (const char* name : {"items.txt", "notes.TXT", "images/logo.gif", "htm", ".htm", "readme", "style.css",
                             "index.htm.bak", "folder.htm/items.txt"})
        EXPECT_FALSE(isHtmlPageName(name)) << name;
}

} // namespace
} // namespace fphost
