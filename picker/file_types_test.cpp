/*
 * Checks the mapping from file name to icon key with tables of names, then checks that the keys it
 * gives fit the picker's image list. The parameterized suites share one test body, so a new name
 * needs only a new row. The plain tests guard the list itself: no repeats, no missing key, and a
 * fixed order.
 */
#include "picker/file_types.h"

#include <gtest/gtest.h>

#include <set>

namespace tolvari {
namespace {

struct NameCase {
    const char* name;
    const char* key;
};

// GoogleTest finds this by its name and argument types and uses it to show the case in messages,
// instead of the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << '"' << c.name << "\" -> " << c.key;
}

class FileTypeTest : public testing::TestWithParam<NameCase> {};

TEST_P(FileTypeTest, GivesTheKeyOfTheNamesLastThreeCharacters)
{
    EXPECT_EQ(myFileType(GetParam().name), GetParam().key) << "name: \"" << GetParam().name << '"';
}

// One name for every ending of the table, in its order, in mixed letter case.
INSTANTIATE_TEST_SUITE_P(EveryEnding, FileTypeTest, testing::Values(
    NameCase{"a.htm", "html"}, NameCase{"a.HtMl", "html"}, NameCase{"a.asp", "asp"},
    NameCase{"a.mdb", "access"}, NameCase{"a.xls", "excel"}, NameCase{"a.cla", "java"},
    NameCase{"a.pdf", "acrobat"}, NameCase{"a.doc", "word"}, NameCase{"a.pub", "publisher"},
    NameCase{"a.gif", "graphic"}, NameCase{"a.jpg", "graphic"}, NameCase{"a.jpeg", "graphic"},
    NameCase{"a.png", "graphic"}, NameCase{"a.swf", "flash"}, NameCase{"a.fla", "fla"},
    NameCase{"a.zip", "zip"}, NameCase{"a.cab", "zip"}, NameCase{"a.avi", "sound"},
    NameCase{"a.txt", "text"}, NameCase{"a.exe", "app"}, NameCase{"a.ppt", "powerpoint"},
    NameCase{"a.inc", "code"}, NameCase{"a.asa", "asp"}, NameCase{"a.wav", "sound"},
    NameCase{"a.mp3", "sound"}, NameCase{"a.mid", "sound"}, NameCase{"a.css", "code"},
    NameCase{"a.sht", "code"}, NameCase{"a.stm", "code"}, NameCase{"a.htt", "code"},
    NameCase{"a.php", "asp"}, NameCase{"a.js", "java"}, NameCase{"a.au", "sound"}));

// Whole names, with some near misses: "page.shtml" ends in "TML" and is html while "page.sht" is
// code, and "Applet.class" and "index.aspx" end in "ASS" and "SPX", which the table lacks.
INSTANTIATE_TEST_SUITE_P(NamedCases, FileTypeTest, testing::Values(
    NameCase{"index.htm", "html"}, NameCase{"INDEX.HTM", "html"},
    NameCase{"index.html", "html"}, NameCase{"page.shtml", "html"},
    NameCase{"page.sht", "code"}, NameCase{"photo.jpeg", "graphic"},
    NameCase{"photo.JPG", "graphic"}, NameCase{"menu.js", "java"}, NameCase{"x.cla", "java"},
    NameCase{"Applet.class", "unknown"}, NameCase{"song.au", "sound"},
    NameCase{"clip.avi", "sound"}, NameCase{"global.asa", "asp"},
    NameCase{"index.php", "asp"}, NameCase{"index.aspx", "unknown"},
    NameCase{"budget.xls", "excel"}, NameCase{"readme", "unknown"},
    NameCase{"notestxt", "text"}, NameCase{"my logo.gif", "graphic"},
    NameCase{"archive.tar.gz", "unknown"}));

// Shorter names are compared whole, so two letters never meet a dotted ending.
INSTANTIATE_TEST_SUITE_P(ShortNames, FileTypeTest, testing::Values(
    NameCase{"", "unknown"}, NameCase{"a", "unknown"}, NameCase{"au", "unknown"},
    NameCase{"js", "unknown"}, NameCase{"JS", "unknown"}, NameCase{".", "unknown"},
    NameCase{"gif", "graphic"}, NameCase{"Htm", "html"}, NameCase{".js", "java"}));

TEST(FileTypeKeys, EveryKeyTheTableGivesIsInTheImageList)
{
    const std::set<std::string_view> listed(kTreeIconKeys.begin(), kTreeIconKeys.end());
    // A set drops duplicates, so equal sizes prove that no key is listed twice.
    EXPECT_EQ(listed.size(), kTreeIconKeys.size()) << "keys repeat";
    // One name for each different key the table gives, and "readme" for the fallback. A table row
    // with a new key needs a name here too, or its absence from the image list goes unnoticed.
    for (const char* name : {"a.htm", "a.asp", "a.mdb", "a.xls", "a.cla", "a.pdf", "a.doc",
                             "a.pub", "a.gif", "a.swf", "a.fla", "a.zip", "a.avi", "a.txt",
                             "a.exe", "a.ppt", "a.css", "readme"})
        EXPECT_TRUE(listed.count(myFileType(name))) << name;
    for (const char* treeKey : {kRootIcon, kFolderIcon, kOpenFolderIcon})
        EXPECT_TRUE(listed.count(treeKey)) << treeKey;
}

TEST(FileTypeKeys, ListOrderIsFixed)
{
    // Pins both ends and two places between them, counted from 0, so inserting or removing a key
    // before any of these shows up here.
    EXPECT_EQ(kTreeIconKeys.front(), "root");
    EXPECT_EQ(kTreeIconKeys[7], "excel");
    EXPECT_EQ(kTreeIconKeys[19], "unknown");
    EXPECT_EQ(kTreeIconKeys.back(), "graphic");
}

TEST(FileTypeInput, NameIsLeftUnchanged)
{
    const std::string name = "Index.Htm";
    // Only the effect on the argument matters here, so the result is dropped; the upper-casing
    // works on a copy of the tail.
    myFileType(name);
    EXPECT_EQ(name, "Index.Htm");
}

} // namespace
} // namespace tolvari
