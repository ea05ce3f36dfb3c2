/*
 * Checks how page bytes become text and go back, how characters are counted in UTF-8, and how file
 * names are sorted by extension. The offset functions, which work eight bytes at a time, are held
 * against plain byte-by-byte versions on generated texts, broken UTF-8 included.
 */
#include "host/page/page_text.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // The byte E9 followed by a space is not valid UTF-8, so the page falls back to Windows-1252,
    // where 80 is the euro sign.
    const std::string bytes = "<p>caf\xE9 \x80 5</p>";
    const auto page = decodePage(bytes);
    EXPECT_EQ(page.encoding, PageEncoding::Windows1252);
    EXPECT_EQ(page.text, "<p>caf\xC3\xA9 \xE2\x82\xAC 5</p>");
    EXPECT_EQ(encodePage(page.text, page.encoding), bytes);
}

TEST(PageText, AWindows1252PageRefusesACharacterItCannotHold)
{
    EXPECT_THROW(encodePage("\xE2\x98\x83", PageEncoding::Windows1252), fp::EncodingError);
    EXPECT_EQ(encodePage("\xE2\x98\x83", PageEncoding::Utf8), "\xE2\x98\x83");
}

TEST(PageText, Utf8Validity)
{
    struct Case {
        const char* bytes;
        bool valid;
    };
    // The invalid ones are a cut-off sequence, an overlong form, a surrogate, stray lead bytes and
    // a code point above U+10FFFF.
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
    // Index 6 is the end of the text, at byte 9, and index 7 is clamped to it. The way back is
    // therefore tried up to 6 alone.
    const std::size_t bytes[] = {0, 1, 3, 6, 7, 8, 9, 9};
    for (std::size_t index = 0; index < std::size(bytes); ++index) {
        EXPECT_EQ(byteOffsetOfChar(text, index), bytes[index]) << index;
        if (index <= 6) {
            EXPECT_EQ(charIndexOfByte(text, bytes[index]), index) << index;
        }
    }
}

// The counts done a byte at a time, as the definitions read.
std::size_t plainByteOffsetOfChar(std::string_view utf8, std::size_t index)
{
    std::size_t offset = 0;
    for (std::size_t seen = 0; offset < utf8.size() && seen < index; ++seen) {
        // The first byte is stepped over whatever it is, so in "\x80" "abc" character 1 starts at
        // byte 1, although the count of characters before that byte is 0.
        ++offset;
        while (offset < utf8.size() && (static_cast<unsigned char>(utf8[offset]) & 0xC0) == 0x80)
            ++offset;
    }
    return offset;
}

std::size_t plainCharIndexOfByte(std::string_view utf8, std::size_t offset)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < offset && i < utf8.size(); ++i)
        count += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    return count;
}

// Texts of every length around a word's, of valid and broken UTF-8 (a continuation byte
// first, lone continuations, a cut-off sequence), at every character and byte.
TEST(PageText, CharacterOffsetsAgreeWithAPlainCountOnEveryText)
{
    const std::string pieces[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80", "\xBF\xBF", "\xE2\x82", "\r\n"};
    // The literal is split because "abc" would otherwise be read as more hex digits of the escape.
    // The run of nine continuation bytes gives a whole eight-byte step in which no character
    // starts.
    std::vector<std::string> texts = {"", "\x80" "abc", "\xA9\xA9\xA9\xA9\xA9\xA9\xA9\xA9\xA9" "x"};
    unsigned seed = 7;
    for (int n = 0; n < 300; ++n) {
        std::string text;
        for (int length = n % 40; length > 0; --length) {
            // The fixed seed gives the same texts on every run, and the higher bits are used
            // because the low bits of such a generator repeat quickly.
            seed = seed * 1103515245 + 12345;
            text += pieces[(seed >> 16) % std::size(pieces)];
        }
        texts.push_back(text);
    }
    for (const auto& text : texts) {
        // Runs one past the size, so that clamping beyond the end is compared too.
        for (std::size_t index = 0; index <= text.size() + 1; ++index) {
            ASSERT_EQ(byteOffsetOfChar(text, index), plainByteOffsetOfChar(text, index)) << index;
            ASSERT_EQ(charIndexOfByte(text, index), plainCharIndexOfByte(text, index)) << index;
        }
        ASSERT_EQ(charCount(text), plainCharIndexOfByte(text, text.size()));
    }
}

TEST(PageText, OnlyHtmlPagesTakePastedHtml)
{
    for (const char* name : {"index.htm", "shop/Cart.HTML", "news.shtml", "order.asp", "find.php"})
        EXPECT_TRUE(isHtmlPageName(name)) << name;
    // Only the last extension after the last slash counts, and a name that starts with its sole
    // dot, such as ".htm", has none.
    for (const char* name : {"items.txt", "notes.TXT", "images/logo.gif", "htm", ".htm", "readme", "style.css",
                             "index.htm.bak", "folder.htm/items.txt"})
        EXPECT_FALSE(isHtmlPageName(name)) << name;
}

TEST(PageText, PicturesAreKnownByTheirOwnName)
{
    for (const char* name : {"images/logo.gif", "Photo.JPG", "a.b.png", "icon.svg"})
        EXPECT_TRUE(isPictureName(name)) << name;
    for (const char* name : {"index.htm", "site.zip", ".gif", "gif", "logo.gif.bak", "pictures.png/readme"})
        EXPECT_FALSE(isPictureName(name)) << name;
}

} // namespace
} // namespace fphost
