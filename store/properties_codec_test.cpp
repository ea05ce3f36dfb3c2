/*
 * Pins down the byte layout of the properties file in both directions. A table of inputs drives
 * the decoding cases, and separate tests cover the exact bytes written, input that is too short, a
 * round trip and a very long line.
 */
#include "platform/test_names.h"
#include "store/properties_codec.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

namespace tolvari::store {
namespace {

TEST(PropertiesCodec, WritesFourLinesWithCrLf)
{
    const PropertiesLines lines{"10442", "", "C:\\shop\\items.txt", "Semicolon"};
    EXPECT_EQ(encodePropertiesLines(lines), "10442\r\n\r\nC:\\shop\\items.txt\r\nSemicolon\r\n");
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    PropertiesLines lines;
};

// Each row gives a name, the raw bytes and the four lines expected. The row with a NUL passes its
// length, 14, because a plain literal would end at the NUL.
const DecodeCase kDecodes[] = {
    {"crlf", "a\r\nb\r\nc\r\nd\r\n", {"a", "b", "c", "d"}},
    {"lf", "a\nb\nc\nd\n", {"a", "b", "c", "d"}},
    {"cr", "a\rb\rc\rd\r", {"a", "b", "c", "d"}},
    {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"no final line end", "a\r\nb\r\nc\r\nd", {"a", "b", "c", "d"}},
    {"empty lines", "\r\n\r\n\r\n\r\n", {"", "", "", ""}},
    {"later lines ignored", "a\r\nb\r\nc\r\nd\r\ne\r\nf", {"a", "b", "c", "d"}},
    {"server answer plus line end", "a\r\nb\r\nc\r\nd\r\n\r\n", {"a", "b", "c", "d"}},
    {"blanks kept", " 10442 \r\n\r\n C:\\x.txt \r\nTab\r\n", {" 10442 ", "", " C:\\x.txt ", "Tab"}},
    {"high and binary bytes", std::string("\xC8\x80\r\n\x01\xFF\r\n\t\r\nComma\r\n"),
     {"\xC8\x80", "\x01\xFF", "\t", "Comma"}},
    {"nul byte inside", std::string("a\0b\r\nx\r\ny\r\nz\r\n", 14), {std::string("a\0b", 3), "x", "y", "z"}},
};

class PropertiesDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PropertiesDecode, SplitsIntoFourLines)
{
    EXPECT_EQ(decodePropertiesLines(GetParam().bytes), GetParam().lines);
}

// Test names may not contain blanks, so the row names go through testNameOf first.
INSTANTIATE_TEST_SUITE_P(Cases, PropertiesDecode, ::testing::ValuesIn(kDecodes),
                         [](const auto& info) { return fp::testing::testNameOf(info.param.name); });

TEST(PropertiesCodec, FewerThanFourLinesFail)
{
    // Three line ends make three lines: the last one ends a line and does not open a fourth.
    for (const char* bytes : {"", "a", "a\r\nb\r\nc\r\n", "a\nb\nc", "\r\n\r\n\r\n"})
        EXPECT_THROW(decodePropertiesLines(bytes), fp::FileError) << "bytes: " << bytes;
}

TEST(PropertiesCodec, WrittenLinesReadBack)
{
    // Outer blanks and bytes above 0x7F must survive the round trip, as a scrambled password may
    // contain such bytes.
    const PropertiesLines lines{" 7 ", "\xA3\xF0", "/home/ann/items.txt", "Tab"};
    EXPECT_EQ(decodePropertiesLines(encodePropertiesLines(lines)), lines);
}

TEST(PropertiesCodec, VeryLongLineKeptWhole)
{
    // 1 << 20 is 1,048,576 characters, enough to expose a fixed-size line buffer.
    const std::string longLine(1 << 20, 'x');
    const auto lines = decodePropertiesLines(longLine + "\r\n\r\n\r\nTab\r\n");
    EXPECT_EQ(lines[0].size(), longLine.size());
    EXPECT_EQ(lines[3], "Tab");
}

} // namespace
} // namespace tolvari::store
