/*
 * Checks how a setting's stored text is trimmed and then read as a number, a tick or a flag. One
 * table drives all the readers, so each stored text shows its number beside both flag readings.
 */
#include "addin_runtime/setting_values.h"

#include <gtest/gtest.h>

namespace tolvari {
namespace {

TEST(TrimBlanks, RemovesOnlyOuterSpaces)
{
    EXPECT_EQ(TrimBlanks(" "), "");
    EXPECT_EQ(TrimBlanks(""), "");
    EXPECT_EQ(TrimBlanks("  demo 123  "), "demo 123");
    // Tabs are not blanks to TrimBlanks, so they shield the text here.
    EXPECT_EQ(TrimBlanks("\tdemo\t"), "\tdemo\t");
    EXPECT_EQ(TrimSpacesAndTabs(" \tdemo = 1\t "), "demo = 1");
    EXPECT_EQ(TrimSpacesAndTabs("\t"), "");
}

TEST(StoredValues, WholeNumbersTicksAndFlags)
{
    struct Case {
        const char* stored;
        std::optional<long long> number;
        bool ticks;
        bool isOne;
    };
    // Any whole number but 0 ticks, so 2 and -1 tick without being one; 99999999999999999999 is
    // past the range of long long and gives no number, not a clamped one.
    const Case cases[] = {
        {"0", 0, false, false},    {"1", 1, true, true},        {" 1 ", 1, true, true},
        {"+1", 1, true, true},     {"2", 2, true, false},       {"-1", -1, true, false},
        {"", std::nullopt, false, false},   {"abc", std::nullopt, false, false},
        {"1.0", std::nullopt, false, false}, {"1x", std::nullopt, false, false},
        {"+", std::nullopt, false, false},  {"99999999999999999999", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WholeNumber(c.stored), c.number) << '"' << c.stored << '"';
        EXPECT_EQ(TickFromSetting(c.stored), c.ticks) << '"' << c.stored << '"';
        EXPECT_EQ(SettingIsOne(c.stored), c.isOne) << '"' << c.stored << '"';
        EXPECT_EQ(FlagFromSetting(c.stored, FlagReading::TickBox), c.ticks) << '"' << c.stored << '"';
        EXPECT_EQ(FlagFromSetting(c.stored, FlagReading::NumberOne), c.isOne) << '"' << c.stored << '"';
    }
    EXPECT_EQ(TickSetting(true), "1");
    EXPECT_EQ(TickSetting(false), "0");
}

} // namespace
} // namespace tolvari
