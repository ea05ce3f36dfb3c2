/*
 * Checks the Windows-1252 conversions, the line splitting and the whole-file helpers. The text
 * tests work in memory, while the file tests share a fixture and look at the raw bytes and the
 * folder's entries besides the values read back. Refusals are checked by message as well as by
 * exception type, so the U+ notation, the words "not valid UTF-8" and the file's path in the
 * message are part of what is held fixed.
 */
#include "platform/ansi.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/folder_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace fp {
namespace {

TEST(AnsiText, DecodesBytesToTheirCharacters)
{
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    // Each row is run in both directions. Byte 0x81 stands for U+0081 and so becomes the two bytes
    // C2 81. The row with a zero byte passes its length, since a string built from the bare
    // literal would stop at the zero.
    const std::vector<Case> cases = {
        {"plain ASCII", "plain ASCII"},
        {"\x80", "€"},
        {"\x81", "\xC2\x81"},
        {"\x8D\x8F\x90\x9D", "\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\x82\x83\x84\x85", "‚ƒ„…"},
        {"\x8A\x8C\x8E\x9A\x9C\x9E\x9F", "ŠŒŽšœžŸ"},
        {"\x91\x92\x93\x94\x96\x97", "‘’“”–—"},
        {"\x99\x9B\x88\x98", "™›ˆ˜"},
        {"\xA0\xA3\xA9\xB0", "\xC2\xA0£©°"},
        {"caf\xE9 na\xEFve \xFF", "café naïve ÿ"},
        {"\xC0\xDF\xF7", "Àß÷"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ansiToUtf8(c.bytes), c.utf8) << c.utf8;
        EXPECT_EQ(utf8ToAnsi(c.utf8), c.bytes) << c.utf8;
        EXPECT_TRUE(fitsAnsi(c.utf8));
    }
}

TEST(AnsiText, EveryByteDecodesAndEncodesBack)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string text = ansiToUtf8(all);
    EXPECT_EQ(utf8ToAnsi(text), all);
    // Collecting the characters one by one shows that no two bytes share one; a shared character
    // could not be encoded back to both.
    std::set<std::string> distinct;
    for (int b = 0; b < 256; ++b)
        distinct.insert(ansiToUtf8(std::string(1, static_cast<char>(b))));
    EXPECT_EQ(distinct.size(), 256u);
}

TEST(AnsiText, RefusesCharactersItCannotHoldByName)
{
    struct Case {
        std::string text;
        std::string named;
    };
    // U+0080 and U+009F are refused although they are below U+0100: bytes 0x80 and 0x9F already
    // decode to U+20AC and U+0178, so no byte is left for them. In the row with two characters,
    // the first one is named.
    const std::vector<Case> cases = {
        {"price 5 ₹", "U+20B9"},
        {"Ā", "U+0100"},
        {"ok \xC2\x80", "U+0080"}, // a C1 control that the page gives to the euro sign
        {"\xC2\x9F", "U+009F"},
        {"日本", "U+65E5"},
        {"emoji 😀", "U+1F600"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(fitsAnsi(c.text));
        try {
            utf8ToAnsi(c.text);
            // ADD_FAILURE records the failure without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << c.text << " was encoded";
        } catch (const EncodingError& error) {
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        }
    }
}

TEST(AnsiText, RefusesMalformedUtf8)
{
    const std::vector<std::string> malformed = {
        "\xC3",             // cut short
        "a\xE2\x82",        // cut short
        "\x80",             // lone continuation byte
        "\xC0\xAF",         // overlong '/'
        "\xE0\x80\xAF",     // overlong '/'
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xFF",
        "\xC3(",
    };
    for (const auto& text : malformed) {
        EXPECT_FALSE(fitsAnsi(text));
        try {
            utf8ToAnsi(text);
            ADD_FAILURE() << "malformed text was encoded";
        } catch (const EncodingError& error) {
            // Tells malformed input apart from a well-formed character that the code page lacks,
            // since both raise EncodingError.
            EXPECT_NE(std::string(error.what()).find("not valid UTF-8"), std::string::npos) << error.what();
        }
    }
}

TEST(AnsiText, SplitsLinesAtCrLfOrCrLf)
{
    using Lines = std::vector<std::string>;
    // "\r\n" alone is one empty line, because the text after the final line end is empty and adds
    // none. "a\r\r\nb" ends a line at the first CR and another at the CR LF pair.
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},
        {"one\rtwo\r", {"one", "two"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"tab\there\r\n", {"tab\there"}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(splitLines(text), lines) << text;
}

class AnsiFileTest : public testing::FolderTest {};

TEST_F(AnsiFileTest, WritesLinesAsAnsiWithCrLfAndReadsThemBack)
{
    const std::string path = home.path("props.tvx");
    const std::vector<std::string> lines = {"Merchant", "pässwörd €", "", "C:\\items.txt"};
    writeAnsiLines(path, lines);
    // The raw bytes are compared as well, because a round trip alone would also pass if both sides
    // used UTF-8 or a bare LF. The euro sign has to be the single byte 0x80.
    EXPECT_EQ(contentOf(path), "Merchant\r\np\xE4ssw\xF6rd \x80\r\n\r\nC:\\items.txt\r\n");
    EXPECT_EQ(readAnsiLines(path), lines);
}

TEST_F(AnsiFileTest, UnencodableLinesLeaveTheFileAsItWas)
{
    const std::string path = home.path("props.tvx");
    writeAnsiLines(path, {"old"});
    // "new" could be encoded by itself; the second line makes the whole write fail, and the first
    // must not get through.
    EXPECT_THROW(writeAnsiLines(path, {"new", "Ā"}), EncodingError);
    EXPECT_EQ(contentOf(path), "old\r\n");
    // The old file must be the folder's only entry, so a leftover temporary file would fail the
    // test.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"props.tvx"});
}

TEST_F(AnsiFileTest, FileErrorsNameTheFile)
{
    // The folders are missing too, so writing fails as reading does; with only the file missing, a
    // write could create it.
    const std::string missing = home.path("no/such/file.txt");
    const std::vector<std::function<void()>> failing = {
        [&] { readFileBytes(missing); },
        [&] { readAnsiLines(missing); },
        [&] { writeFileBytesAtomic(missing, "x"); },
        [&] { writeAnsiLines(missing, {"x"}); },
    };
    for (const auto& call : failing) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace fp
