/*
 * Tests the scrambler with hand-worked vectors and then with properties that hold over whole
 * ranges of codes. Each vector runs as its own test, in both directions. The other tests cover the
 * round trip of all byte values, the range of scrambled printable text, the detection of line
 * breaks and the empty key.
 */
#include "platform/test_names.h"
#include "store/scrambler.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvari::store {
namespace {

// Eight characters, so in the 256-byte round trip each key character meets 32 codes.
constexpr const char* kKey = "Tv7#qL2m";

std::string bytes(std::initializer_list<int> codes)
{
    std::string text;
    for (int code : codes)
        text.push_back(static_cast<char>(code));
    return text;
}

struct ScrambleCase {
    const char* name;
    std::string key;
    std::string plain;
    std::string scrambled;
};

// Hand-worked vectors: the text's first character pairs with the key's second.
const ScrambleCase kVectors[] = {
    {"empty", "ABCDEFGH", "", ""},
    // 'a'(97)+'B'(66)=163, 'b'(98)+'C'(67)=165, 'c'(99)+'D'(68)=167
    {"short", "ABCDEFGH", "abc", bytes({163, 165, 167})},
    // seventh pairs with 'H', eighth with 'A', ninth with 'B' again
    {"wraps", "ABCDEFGH", "000000000",
     bytes({48 + 66, 48 + 67, 48 + 68, 48 + 69, 48 + 70, 48 + 71, 48 + 72, 48 + 65, 48 + 66})},
    // sums above 255 wrap round: 250+'B'(66)=316-256=60, 255+'C'(67)=322-256=66
    {"high bytes wrap", "ABCDEFGH", bytes({250, 255}), bytes({60, 66})},
    // Windows-1252 euro sign 0x80 and 'é' 0xE9
    {"above 127", "ABCDEFGH", bytes({0x80, 0xE9}), bytes({0x80 + 66, (0xE9 + 67) - 256})},
};

class ScramblerVectors : public ::testing::TestWithParam<ScrambleCase> {};

TEST_P(ScramblerVectors, EncodesAndDecodesKnownVector)
{
    const auto& c = GetParam();
    EXPECT_EQ(EncodePassword(c.plain, c.key), c.scrambled);
    EXPECT_EQ(DecodePassword(c.scrambled, c.key), c.plain);
}

INSTANTIATE_TEST_SUITE_P(Vectors, ScramblerVectors, ::testing::ValuesIn(kVectors),
                         [](const auto& info) { return fp::testing::testNameOf(info.param.name); });

TEST(Scrambler, EveryByteRoundTripsAtEveryKeyPosition)
{
    std::string all;
    for (int code = 0; code < 256; ++code)
        all.push_back(static_cast<char>(code));
    const auto scrambled = EncodePassword(all, kKey);
    ASSERT_EQ(scrambled.size(), all.size());
    // A scrambler that changed nothing would pass the round trip below.
    EXPECT_NE(scrambled, all);
    EXPECT_EQ(DecodePassword(scrambled, kKey), all);
}

TEST(Scrambler, PrintableTextUnderPrintableKeyGivesCodes64To252)
{
    std::string printable;
    for (int code = 32; code <= 126; ++code)
        printable.push_back(static_cast<char>(code));
    // Blanks (32) and tildes (126) are the ends of the printable range: 32+32=64 is the lowest sum
    // and 126+126=252 the highest, so nothing wraps and neither CR nor LF can come out.
    for (const std::string& key : {std::string(kKey), std::string("        "), std::string("~~~~~~~~")}) {
        const auto scrambled = EncodePassword(printable, key);
        for (unsigned char code : scrambled) {
            EXPECT_GE(code, 64) << "key " << key;
            EXPECT_LE(code, 252) << "key " << key;
        }
        EXPECT_FALSE(scrambledBreaksLine(printable, key));
    }
}

TEST(Scrambler, DetectsScrambledLineBreaks)
{
    // 'B'(66): CR (13) needs 13-66+256 = 203, LF (10) needs 200.
    EXPECT_TRUE(scrambledBreaksLine(bytes({203}), "ABCDEFGH"));
    // The break may lie past the first character: 'x' gives 120+66=186, then 199 pairs with
    // 'C'(67) and 266 wraps to 10.
    EXPECT_TRUE(scrambledBreaksLine(bytes({'x', 10 - 67 + 256}), "ABCDEFGH"));
    // 204+66=270 wraps to 14, just past CR.
    EXPECT_FALSE(scrambledBreaksLine(bytes({204}), "ABCDEFGH"));
}

TEST(Scrambler, RefusesEmptyKey)
{
    EXPECT_ANY_THROW(EncodePassword("a", ""));
}

} // namespace
} // namespace tolvari::store
