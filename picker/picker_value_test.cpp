/*
 * Checks the picker's string functions with three parameterized suites and two plain tests. The
 * caller table is spelled out again in the cases, so a row changed in the code has to be changed
 * here as well. Paths and addresses are only text: no test opens them, and they need not exist.
 */
#include "picker/picker_value.h"

#include <gtest/gtest.h>

namespace tolvari {
namespace {

// `textBox` is std::nullopt where the pair must find no row, which is not the same as finding an
// empty name.
struct CallerCase {
    const char* form;
    const char* field;
    std::optional<std::string> textBox;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay in the
// namespace of the case type. Without it a failing case would be shown as raw bytes.
void PrintTo(const CallerCase& c, std::ostream* out)
{
    *out << '"' << c.form << "\" \"" << c.field << "\" -> " << c.textBox.value_or("nothing");
}

class CallerTableTest : public testing::TestWithParam<CallerCase> {};

TEST_P(CallerTableTest, MapsFormAndFieldOntoTheTextBox)
{
    const auto& c = GetParam();
    // Comparing the optionals checks presence and value at once: std::nullopt equals only
    // std::nullopt, so a text box found by mistake fails too.
    EXPECT_EQ(callerTextBox(c.form, c.field), c.textBox) << c.form << " / " << c.field;
}

// The one-field dialogs are given their own text box's name as the field here, though their rows
// would accept another.
INSTANTIATE_TEST_SUITE_P(EveryRow, CallerTableTest, testing::Values(
    CallerCase{"frmAddToCart", "Text3", "Text3"},
    CallerCase{"frmViewCart", "Text2", "Text2"},
    CallerCase{"frmViewCart", "Text3", "Text3"},
    CallerCase{"frmViewCart", "Text4", "Text4"},
    CallerCase{"frmSearch", "Text2", "Text2"},
    CallerCase{"frmSearch", "Text3", "Text3"},
    CallerCase{"frmSearch", "Text4", "Text4"},
    CallerCase{"frmQuickSearch", "Text5", "Text5"},
    CallerCase{"frmDrivenSearch", "Text2", "Text2"},
    CallerCase{"frmDrivenSearch", "Text3", "Text3"},
    CallerCase{"frmDrivenSearch", "Text4", "Text4"},
    CallerCase{"frmQuickForm", "Text2", "Text2"}));

// One-field dialogs ignore the field; three-field dialogs need an exact name.
INSTANTIATE_TEST_SUITE_P(FieldNotLookedAt, CallerTableTest, testing::Values(
    CallerCase{"frmAddToCart", "", "Text3"},
    CallerCase{"frmAddToCart", "Text9", "Text3"},
    CallerCase{"frmQuickSearch", "Text2", "Text5"},
    CallerCase{"frmQuickForm", "anything", "Text2"}));

// Near misses: "Text5" is a text box, but of frmQuickSearch; "text2" and "frmviewcart" differ only
// in letter case; "Text 2" and "frmAddToCart " only by a space. An empty field stands for "not
// looked at" in the table alone, so passing one for frmViewCart matches none of its three rows.
INSTANTIATE_TEST_SUITE_P(NoRow, CallerTableTest, testing::Values(
    CallerCase{"frmViewCart", "Text5", std::nullopt},
    CallerCase{"frmViewCart", "text2", std::nullopt},
    CallerCase{"frmViewCart", "", std::nullopt},
    CallerCase{"frmSearch", "Text1", std::nullopt},
    CallerCase{"frmDrivenSearch", "Text 2", std::nullopt},
    CallerCase{"frmviewcart", "Text2", std::nullopt},
    CallerCase{"frmAddToCart ", "Text3", std::nullopt},
    CallerCase{"frmSetup", "Text2", std::nullopt},
    CallerCase{"", "", std::nullopt}));

TEST(PickerCallers, TheSixDialogsAndNoOther)
{
    for (const char* form : {"frmAddToCart", "frmViewCart", "frmSearch", "frmQuickSearch",
                             "frmDrivenSearch", "frmQuickForm"})
        EXPECT_TRUE(isPickerCaller(form)) << form;
    // The upper-case spelling of a real caller is refused because the form name is compared
    // exactly, and the empty name because each row has a form.
    for (const char* form : {"frmFolderList", "frmSetup", "FRMVIEWCART", "", "frmTemp"})
        EXPECT_FALSE(isPickerCaller(form)) << form;
}

struct PathCase {
    const char* path;
    const char* fileName;
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << '"' << c.path << "\" -> \"" << c.fileName << '"';
}

class GetFileNameTest : public testing::TestWithParam<PathCase> {};

TEST_P(GetFileNameTest, TakesThePartAfterTheLastSlash)
{
    // The left side is a std::string, so this compares the characters and not the two pointers.
    EXPECT_EQ(GetFileName(GetParam().path), GetParam().fileName) << GetParam().path;
}

// Only '/' separates, so the path with backslashes comes back whole. A path that ends in '/' gives
// an empty name, and in "a//b.png" the last of the two slashes decides.
INSTANTIATE_TEST_SUITE_P(Paths, GetFileNameTest, testing::Values(
    PathCase{"/pics/logo.gif", "logo.gif"}, PathCase{"logo.gif", "logo.gif"},
    PathCase{"/pics/", ""}, PathCase{"", ""}, PathCase{"/", ""},
    PathCase{"/home/ann/my pics/my logo.gif", "my logo.gif"},
    PathCase{"C:\\pics\\logo.gif", "C:\\pics\\logo.gif"},
    PathCase{"a//b.png", "b.png"}));

struct ValueCase {
    const char* fullPath;
    const char* webUrl;
    const char* value;
};

void PrintTo(const ValueCase& c, std::ostream* out)
{
    *out << '"' << c.fullPath << "\" -> \"" << c.value << '"';
}

class SelectionValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(SelectionValueTest, RemovesEveryWebAddressWithSlash)
{
    const auto& c = GetParam();
    EXPECT_EQ(treeSelectionValue(c.fullPath, c.webUrl), c.value) << c.fullPath;
}

// Has no slash at the end because treeSelectionValue adds one. With a slash here it would search
// for "shop//" and leave these paths uncut.
constexpr const char* kWeb = "file:///home/ann/webs/shop";

// The web's own root comes back whole, since no slash follows it to complete the match. In
// "W/x/W/y.gif" the cuts at 0 and 4 leave "x/" and "y.gif".
INSTANTIATE_TEST_SUITE_P(Selections, SelectionValueTest, testing::Values(
    ValueCase{"file:///home/ann/webs/shop/images/logo.gif", kWeb, "images/logo.gif"},
    ValueCase{"file:///home/ann/webs/shop/index.htm", kWeb, "index.htm"},
    ValueCase{"file:///home/ann/webs/shop/products/shoes/red.jpg", kWeb,
              "products/shoes/red.jpg"},
    ValueCase{"file:///home/ann/webs/shop/images", kWeb, "images"},
    ValueCase{"file:///home/ann/webs/shop", kWeb, "file:///home/ann/webs/shop"},
    ValueCase{"file:///home/ann/webs/shop/images/my logo.gif", kWeb, "images/my logo.gif"},
    // Letter case counts, and a web opened since leaves the old address in.
    ValueCase{"file:///home/ann/webs/Shop/a.gif", kWeb, "file:///home/ann/webs/Shop/a.gif"},
    ValueCase{"file:///old/a.gif", "file:///new", "file:///old/a.gif"},
    // Every occurrence goes, but what the removal joins is not looked at again.
    ValueCase{"W/x/W/y.gif", "W", "x/y.gif"},
    ValueCase{"WW//a", "W", "W/a"}));

TEST(ImportedFileValue, IsImagesFolderAndFileName)
{
    // A full path and a bare name give the same value, so two files of one name from different
    // folders cannot be told apart by it.
    EXPECT_EQ(importedFileValue("/home/ann/pics/logo.gif"), "images/logo.gif");
    EXPECT_EQ(importedFileValue("logo.gif"), "images/logo.gif");
    EXPECT_EQ(importedFileValue("/tmp/my logo.gif"), "images/my logo.gif");
}

} // namespace
} // namespace tolvari
