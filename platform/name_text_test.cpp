#include "platform/name_text.h"

#include <gtest/gtest.h>

namespace fp {
namespace {

TEST(NameText, AnyBytesComeBackUnchanged)
{
    const std::string names[] = {
        "",
        "logo.gif",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.gif", // valid UTF-8, also outside the BMP
        "caf\xe9.gif",                                  // Latin-1 byte
        "\xff\xfe\x80\xbf",                             // never a lead, lone continuations
        "\xc3",                                         // cut short
        "\xe2\x82",                                     // cut short
        "\xc0\xaf \xe0\x80\xaf",                        // overlong slashes
        "\xed\xa0\x80",                                 // an encoded surrogate
        "\xf4\x90\x80\x80",                             // beyond U+10FFFF
        "line\nbreak\r.gif",
        std::string("nul\0byte", 8),
    };
    for (const auto& name : names)
        EXPECT_EQ(bytesFromText(textFromBytes(name)), name) << testing::PrintToString(name);
}

TEST(NameText, ValidTextIsItsCharactersAndOtherBytesAreMarked)
{
    EXPECT_EQ(textFromBytes("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
    const QString marked = textFromBytes("caf\xe9");
    ASSERT_EQ(marked.size(), 4);
    EXPECT_EQ(marked[3].unicode(), 0xDCE9);
    EXPECT_NE(marked, QString::fromUtf8("caf\xe9"));
    // A lone surrogate that no byte stands for is not a byte.
    EXPECT_EQ(bytesFromText(QString(QChar(0xD800))), "\xef\xbf\xbd");
}

} // namespace
} // namespace fp
