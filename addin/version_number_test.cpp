/*
 * Runs LeadingNumber over a table of texts, one test per entry, and compares each result with the
 * number beside it.
 */
#include "addin/version_number.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct VersionCase {
    std::string text;
    double number;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VersionCase; failures then show the text.
void PrintTo(const VersionCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class LeadingNumberTest : public testing::TestWithParam<VersionCase> {};

TEST_P(LeadingNumberTest, ReadsTheLongestDecimalPrefix)
{
    EXPECT_DOUBLE_EQ(tolvari::LeadingNumber(GetParam().text), GetParam().number)
        << '"' << GetParam().text << '"';
}

// "5.0.2.1234" stops at its second point, while ".5", " 6" and "-6" give 0 because the first
// character must already be a digit.
INSTANTIATE_TEST_SUITE_P(VersionTexts, LeadingNumberTest,
                         testing::Values(VersionCase{"4.0", 4.0}, VersionCase{"5.0", 5.0},
                                         VersionCase{"10.0", 10.0}, VersionCase{"5", 5.0},
                                         VersionCase{"abc", 0.0}, VersionCase{"", 0.0},
                                         VersionCase{"5.0.2.1234", 5.0},
                                         VersionCase{"4.99", 4.99},
                                         VersionCase{"10.0.2627", 10.0},
                                         VersionCase{"5.", 5.0}, VersionCase{"5a", 5.0},
                                         VersionCase{".5", 0.0}, VersionCase{" 6", 0.0},
                                         VersionCase{"-6", 0.0}));

} // namespace
