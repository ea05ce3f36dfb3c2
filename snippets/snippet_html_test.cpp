#include "snippets/snippet_html.h"

#include <gtest/gtest.h>

namespace tolvari {
namespace {

const std::string kBase = "BASE";

TEST(ViewCartLink, TextFormIsOneLine)
{
    EXPECT_EQ(ViewCartTextLink(kBase, "demo123", "View Cart"),
              "<a href=\"BASE/dwos-bin/gen-m2o.pl?-mdemo123+-t\">View Cart</a>\r\n");
}

TEST(ViewCartLink, TextFormEdgeCases)
{
    EXPECT_EQ(ViewCartTextLink(kBase, "demo123", ""),
              "<a href=\"BASE/dwos-bin/gen-m2o.pl?-mdemo123+-t\"></a>\r\n");
    EXPECT_EQ(ViewCartTextLink(kBase, "", "Cart"),
              "<a href=\"BASE/dwos-bin/gen-m2o.pl?-m+-t\">Cart</a>\r\n");
    EXPECT_EQ(ViewCartTextLink(kBase, "demo123", "Tom's \"big\" <cart> & more"),
              "<a href=\"BASE/dwos-bin/gen-m2o.pl?-mdemo123+-t\">Tom's \"big\" <cart> & more</a>\r\n");
}

TEST(ViewCartLink, ImageFormCases)
{
    struct Case {
        LinkImages images;
        std::string expected;
    };
    const std::string head = "<a href=\"BASE/dwos-bin/gen-m2o.pl?-mdemo123+-t\"";
    const Case cases[] = {
        {{"images/cart.gif", "images/cart_on.gif", ""},
         head + " onmouseover= \"ViewCartImage4711.src='images/cart_on.gif';\" onmouseout= "
                "\"ViewCartImage4711.src='images/cart.gif';\">\r\n"
                "<img src=\"images/cart.gif\" name=\"ViewCartImage4711\" border=\"0\">\r\n</a>\r\n"},
        {{"images/cart.gif", "images/cart_on.gif", "images/cart_down.gif"},
         head + " onmouseover= \"ViewCartImage4711.src='images/cart_on.gif';\" onmouseout= "
                "\"ViewCartImage4711.src='images/cart.gif';\" "
                "onMouseDown=\"ViewCartImage4711.src='images/cart_down.gif';\">\r\n"
                "<img src=\"images/cart.gif\" name=\"ViewCartImage4711\" border=\"0\">\r\n</a>\r\n"},
        {{"images/cart.gif", "", ""},
         head + " onmouseout= \"ViewCartImage4711.src='images/cart.gif';\">\r\n"
                "<img src=\"images/cart.gif\" name=\"ViewCartImage4711\" border=\"0\">\r\n</a>\r\n"},
        {{"images/cart.gif", "", "images/cart_down.gif"},
         head + " onmouseout= \"ViewCartImage4711.src='images/cart.gif';\" "
                "onMouseDown=\"ViewCartImage4711.src='images/cart_down.gif';\">\r\n"
                "<img src=\"images/cart.gif\" name=\"ViewCartImage4711\" border=\"0\">\r\n</a>\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewCartImageLink(kBase, "demo123", c.images, "ViewCartImage4711"), c.expected)
            << c.images.rollOver << " / " << c.images.onClick;
}

// The token table is shared by the three link dialogs; each dialog's own example pins its row.
TEST(ImageLink, EachDialogWritesItsOwnTokens)
{
    struct Case {
        const char* dialog;
        std::string opening;
        LinkImages images;
        std::string name;
        const LinkTokens* tokens;
        std::string expected;
    };
    const Case cases[] = {
        {"View Cart", "<a href=\"X\"", {"images/vc.gif", "images/vc_over.gif", ""}, "ViewCartImage427",
         &kViewCartTokens,
         "<a href=\"X\" onmouseover= \"ViewCartImage427.src='images/vc_over.gif';\" "
         "onmouseout= \"ViewCartImage427.src='images/vc.gif';\">\r\n"
         "<img src=\"images/vc.gif\" name=\"ViewCartImage427\" border=\"0\">\r\n</a>\r\n"},
        {"Search", "<a href=\"BASE/dwos-bin/gen-srch.pl?demo123\"",
         {"images/find.gif", "images/find_on.gif", "images/find_down.gif"}, "SearchImage58",
         &kSearchTokens,
         "<a href=\"BASE/dwos-bin/gen-srch.pl?demo123\" onmouseover = "
         "\"SearchImage58.src='images/find_on.gif';\" onmouseout = "
         "\"SearchImage58.src='images/find.gif';\" onmousedown="
         "\"SearchImage58.src='images/find_down.gif';\">\r\n"
         "<img src=\"images/find.gif\" name=\"SearchImage58\" border=\"0\">\r\n</a>\r\n"},
        {"Driven Search",
         "<a href=\"BASE/dwos-bin/query.pl?nccust=demo123&Category=shoes&sortby=Price&limit=10\"",
         {"images/shoes.gif", "images/shoes_on.gif", ""}, "DsearchImage905", &kDrivenSearchTokens,
         "<a href=\"BASE/dwos-bin/query.pl?nccust=demo123&Category=shoes&sortby=Price&limit=10\" "
         "onMouseOver=\"DsearchImage905.src='images/shoes_on.gif';\" "
         "onMouseOut=\"DsearchImage905.src='images/shoes.gif';\">\r\n"
         "<img src=\"images/shoes.gif\" name=\"DsearchImage905\" border=\"0\"></a>\r\n"},
        {"Driven Search click", "<a href=\"Q\"", {"i.gif", "", "c.gif"}, "DsearchImage0",
         &kDrivenSearchTokens,
         "<a href=\"Q\" onMouseOut=\"DsearchImage0.src='i.gif';\" "
         "onClick=\"DsearchImage0.src='c.gif';\">\r\n"
         "<img src=\"i.gif\" name=\"DsearchImage0\" border=\"0\"></a>\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageLink(c.opening, c.images, c.name, *c.tokens), c.expected) << c.dialog;
}

TEST(AddToCartForm, TextForm)
{
    EXPECT_EQ(AddToCartTextForm(kBase, "demo123", "A100", "Add To Cart"),
              "<form method=\"post\" action=\"BASE/dwos-bin/proc_ordr.pl\">\r\n"
              "<input type=\"hidden\" name=\"nccust\" value=\"demo123\">\r\n"
              "<input type=\"hidden\" name=\"A100\" value=\"1\">\r\n"
              "<input type=\"submit\" name=\"order\" value=\"Add To Cart\">\r\n"
              "</form>\r\n");
}

TEST(AddToCartForm, ImageForm)
{
    EXPECT_EQ(AddToCartImageForm(kBase, "demo123", "A100", "Add To Cart", "images/add.gif"),
              "<form method=\"post\" action=\"BASE/dwos-bin/proc_ordr.pl\">\r\n"
              "<input type=\"hidden\" name=\"nccust\" value=\"demo123\">\r\n"
              "<input type=\"hidden\" name=\"A100\" value=\"1\">\r\n"
              "<input type=\"hidden\" name=\"order\" value=\"Add To Cart\">\r\n"
              "<input type=\"image\" src=\"images/add.gif\" border=\"0\">\r\n"
              "</form>\r\n");
}

TEST(AddToCartForm, ValuesGoInUnchanged)
{
    EXPECT_EQ(AddToCartTextForm(kBase, "", " A 1 ", ""),
              "<form method=\"post\" action=\"BASE/dwos-bin/proc_ordr.pl\">\r\n"
              "<input type=\"hidden\" name=\"nccust\" value=\"\">\r\n"
              "<input type=\"hidden\" name=\" A 1 \" value=\"1\">\r\n"
              "<input type=\"submit\" name=\"order\" value=\"\">\r\n"
              "</form>\r\n");
    EXPECT_EQ(AddToCartImageForm(kBase, "m", "x\"y", "", "a&b.gif"),
              "<form method=\"post\" action=\"BASE/dwos-bin/proc_ordr.pl\">\r\n"
              "<input type=\"hidden\" name=\"nccust\" value=\"m\">\r\n"
              "<input type=\"hidden\" name=\"x\"y\" value=\"1\">\r\n"
              "<input type=\"hidden\" name=\"order\" value=\"\">\r\n"
              "<input type=\"image\" src=\"a&b.gif\" border=\"0\">\r\n"
              "</form>\r\n");
}

TEST(ImageName, WholePartOfTenThousandTimesR)
{
    struct Case {
        double r;
        const char* expected;
    };
    const Case cases[] = {{0.0, "ViewCartImage0"},      {0.0427, "ViewCartImage427"},
                          {0.5, "ViewCartImage5000"},   {0.12345, "ViewCartImage1234"},
                          {0.00099, "ViewCartImage9"},  {0.99999999, "ViewCartImage9999"}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageNameFor("ViewCartImage", c.r), c.expected) << c.r;
    EXPECT_EQ(ImageNameFor("", 0.25), "2500");
}

} // namespace
} // namespace tolvari
