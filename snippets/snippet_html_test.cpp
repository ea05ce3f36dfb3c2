/*
 * Pins the exact text of the links and forms, down to spacing, letter case and line ends, by
 * comparing whole strings. Most of the checks run over a local table of cases, where a shared
 * beginning is written once and each row adds what differs. The merchant ids, pictures and image
 * names are passed in as fixed values, so no result depends on a random number. A change to any
 * literal or token in the builders should show up here as a failed comparison.
 */
#include "snippets/snippet_html.h"

#include <gtest/gtest.h>

namespace tolvari {
namespace {

// Stands in for the service's base address. It has no trailing slash because the script folder
// begins with one.
const std::string kBase = "BASE";

// The merchant id sits between the -m switch and the +-t ending, and the text closes with a single
// CR LF.
TEST(ViewCartLink, TextFormIsOneLine)
{
    EXPECT_EQ(ViewCartTextLink(kBase, "demo123", "View Cart"),
              "<a href=\"BASE/dwos-bin/gen-m2o.pl?-mdemo123+-t\">View Cart</a>\r\n");
}

// An empty text still gives a complete anchor, and an empty merchant id leaves the switch and the
// ending side by side as -m+-t.
TEST(ViewCartLink, TextFormEdgeCases)
{
    EXPECT_EQ(ViewCartTextLink(kBase, "demo123", ""),
              "<a href=\"BASE/dwos-bin/gen-m2o.pl?-mdemo123+-t\"></a>\r\n");
    EXPECT_EQ(ViewCartTextLink(kBase, "", "Cart"),
              "<a href=\"BASE/dwos-bin/gen-m2o.pl?-m+-t\">Cart</a>\r\n");
    // The backslashes belong to the C++ literal: the link text holds plain quotes, angle brackets
    // and an ampersand, and comes out with none of them altered.
    EXPECT_EQ(ViewCartTextLink(kBase, "demo123", "Tom's \"big\" <cart> & more"),
              "<a href=\"BASE/dwos-bin/gen-m2o.pl?-mdemo123+-t\">Tom's \"big\" <cart> & more</a>\r\n");
}

// Runs through the four combinations of roll-over and click picture, with the normal picture
// always set. The mouse-out script therefore appears in every row, while the other two come and go
// with their pictures.
TEST(ViewCartLink, ImageFormCases)
{
    struct Case {
        LinkImages images;
        std::string expected;
    };
    // Stops right after the quote that closes href, so each row can start with the space that
    // precedes its first script attribute.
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
    // The message prints the two optional pictures, which is enough to tell the four rows apart.
    for (const auto& c : cases)
        EXPECT_EQ(ViewCartImageLink(kBase, "demo123", c.images, "ViewCartImage4711"), c.expected)
            << c.images.rollOver << " / " << c.images.onClick;
}

// The token table is shared by the three link dialogs; each dialog's own example pins its row.
TEST(ImageLink, EachDialogWritesItsOwnTokens)
{
    // The opening is passed in ready made, so a failure here points at ImageLink or a token set
    // and not at the code that builds addresses.
    struct Case {
        const char* dialog;
        std::string opening;
        LinkImages images;
        std::string name;
        // Points at one of the header's constants, which live as long as the program, so the table
        // needs no copies.
        const LinkTokens* tokens;
        std::string expected;
    };
    // The token sets differ in small ways that must be kept: View Cart has a space after the
    // equals sign of its mouse-over and mouse-out attributes, Search has one on both sides of it,
    // and Driven Search has none. The click attribute is spelled differently in all three. Driven
    // Search also closes the anchor on the image's own line, where the others put a line break
    // first.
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

// Four things reach the script: the merchant id, the product code as a field name with the value
// 1, and the button's own text under the name order.
TEST(AddToCartForm, TextForm)
{
    EXPECT_EQ(AddToCartTextForm(kBase, "demo123", "A100", "Add To Cart"),
              "<form method=\"post\" action=\"BASE/dwos-bin/proc_ordr.pl\">\r\n"
              "<input type=\"hidden\" name=\"nccust\" value=\"demo123\">\r\n"
              "<input type=\"hidden\" name=\"A100\" value=\"1\">\r\n"
              "<input type=\"submit\" name=\"order\" value=\"Add To Cart\">\r\n"
              "</form>\r\n");
}

// Differs from the text form in its last two fields: the order text moves to a hidden field and
// the image button follows it without a name.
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

// Spaces around a product code are kept, and empty values still produce their attribute with
// nothing between the quotes, so the number of lines never depends on the input.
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

TEST(SearchLink, TextFormCases)
{
    // Plain character pointers are enough here, as each call turns them into the strings that the
    // function takes.
    struct Case {
        const char* merchantId;
        const char* linkText;
        const char* expected;
    };
    // Each row changes one thing against the first: the merchant id is emptied, then the link
    // text, then the text gets special characters and outer spaces. The address has no ending
    // after the merchant id, so an empty id leaves it at the question mark.
    const Case cases[] = {
        {"demo123", "Search", "<a href=\"BASE/dwos-bin/gen-srch.pl?demo123\">Search</a>\r\n"},
        {"", "Search", "<a href=\"BASE/dwos-bin/gen-srch.pl?\">Search</a>\r\n"},
        {"demo123", "", "<a href=\"BASE/dwos-bin/gen-srch.pl?demo123\"></a>\r\n"},
        {"demo123", " Tom's \"find\" <b> & ",
         "<a href=\"BASE/dwos-bin/gen-srch.pl?demo123\"> Tom's \"find\" <b> & </a>\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchTextLink(kBase, c.merchantId, c.linkText), c.expected)
            << c.merchantId << " / " << c.linkText;
}

// Covers the same four picture combinations as the View Cart test, but with the Search tokens and
// through the function that builds the address as well.
TEST(SearchLink, ImageFormCases)
{
    struct Case {
        const char* what;
        LinkImages images;
        std::string expected;
    };
    const std::string head = "<a href=\"BASE/dwos-bin/gen-srch.pl?demo123\"";
    // The common tail starts with the bracket that ends the anchor tag, so the rows contain
    // nothing but their script attributes.
    const std::string image =
        ">\r\n<img src=\"images/find.gif\" name=\"SearchImage58\" border=\"0\">\r\n</a>\r\n";
    const Case cases[] = {
        {"all three",
         {"images/find.gif", "images/find_on.gif", "images/find_down.gif"},
         head + " onmouseover = \"SearchImage58.src='images/find_on.gif';\" onmouseout = "
                "\"SearchImage58.src='images/find.gif';\" onmousedown="
                "\"SearchImage58.src='images/find_down.gif';\"" + image},
        {"image alone", {"images/find.gif", "", ""},
         head + " onmouseout = \"SearchImage58.src='images/find.gif';\"" + image},
        {"roll-over only", {"images/find.gif", "images/find_on.gif", ""},
         head + " onmouseover = \"SearchImage58.src='images/find_on.gif';\" onmouseout = "
                "\"SearchImage58.src='images/find.gif';\"" + image},
        {"on-click only", {"images/find.gif", "", "images/find_down.gif"},
         head + " onmouseout = \"SearchImage58.src='images/find.gif';\" onmousedown="
                "\"SearchImage58.src='images/find_down.gif';\"" + image},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchImageLink(kBase, "demo123", c.images, "SearchImage58"), c.expected) << c.what;
    // An empty merchant id does not disturb the scripts: the href ends at the question mark and
    // the mouse-out attribute follows as usual.
    EXPECT_EQ(SearchImageLink(kBase, "", {"a'b.gif", "", ""}, "SearchImage0"),
              "<a href=\"BASE/dwos-bin/gen-srch.pl?\" onmouseout = \"SearchImage0.src='a'b.gif';\">\r\n"
              "<img src=\"a'b.gif\" name=\"SearchImage0\" border=\"0\">\r\n</a>\r\n");
}

// Both forms are compared against the same expected head, so a change made for one of them alone
// would fail for the other.
TEST(QuickSearchForm, BothFormsShareTheHeadAndDifferInTheButton)
{
    struct Case {
        const char* what;
        std::string merchantId;
        SearchBox box;
        std::string head;
    };
    // The second row shows that no field is dropped when its value is empty. The third has "wide"
    // as the size, which shows that the size is handled as text and not checked for being a
    // number.
    const Case cases[] = {
        {"worked example", "demo123", {"Name", "", "30"},
         "<FORM method=\"post\" action=\"BASE/dwos-bin/query.pl\">\r\n"
         "<INPUT TYPE=\"hidden\" NAME=\"nccust\" VALUE=\"demo123\">\r\n"
         "<INPUT TYPE=\"text\" NAME=\"Name\" VALUE=\"\" SIZE=\"30\">\r\n"},
        {"empty everything", "", {"", "", ""},
         "<FORM method=\"post\" action=\"BASE/dwos-bin/query.pl\">\r\n"
         "<INPUT TYPE=\"hidden\" NAME=\"nccust\" VALUE=\"\">\r\n"
         "<INPUT TYPE=\"text\" NAME=\"\" VALUE=\"\" SIZE=\"\">\r\n"},
        {"values as typed", "m 1", {"my field", "\"red\" & <blue>", "wide"},
         "<FORM method=\"post\" action=\"BASE/dwos-bin/query.pl\">\r\n"
         "<INPUT TYPE=\"hidden\" NAME=\"nccust\" VALUE=\"m 1\">\r\n"
         "<INPUT TYPE=\"text\" NAME=\"my field\" VALUE=\"\"red\" & <blue>\" SIZE=\"wide\">\r\n"},
    };
    for (const auto& c : cases) {
        // In this form the button itself sends Submit with the value Search.
        EXPECT_EQ(QuickSearchTextForm(kBase, c.merchantId, c.box),
                  c.head + "<INPUT TYPE=\"submit\" NAME=\"Submit\" VALUE=\"Search\">\r\n</FORM>\r\n")
            << c.what;
        // The same Submit pair is expected from the hidden field, so the script receives it
        // whichever form is used.
        EXPECT_EQ(QuickSearchImageForm(kBase, c.merchantId, c.box, "images/go.gif"),
                  c.head + "<INPUT TYPE=\"hidden\" NAME=\"Submit\" VALUE=\"Search\">\r\n"
                           "<INPUT TYPE=\"image\" SRC=\"images/go.gif\" border=\"0\">\r\n</FORM>\r\n")
            << c.what;
    }
}

// The lines are the form tag, the merchant id, the func field, the button and the end tag. The
// button is the one line where the text and image forms part ways.
TEST(QuickFormForm, FiveLinesOnlyTheFourthDiffers)
{
    struct Case {
        const char* what;
        std::string merchantId;
        std::string buttonText;
        std::string image;
    };
    // The image form takes no button text, so within a row the button text concerns the first
    // comparison and the picture the second.
    const Case cases[] = {
        {"worked example", "demo123", "Order", "images/shop.gif"},
        {"empty merchant and button", "", "", "a&b.gif"},
        {"values as typed", "m\"1", " Buy <now> ", "it's.gif"},
    };
    for (const auto& c : cases) {
        // Put together from the row's merchant id in the same way as the builder does it, which
        // keeps the rows short; the literal after the loop covers the text form without that help.
        const std::string head = "<form method=\"post\" action=\"BASE/dwos-bin/proc_ordr.pl\">\r\n"
                                 "<input type=\"hidden\" name=\"nccust\" value=\"" + c.merchantId +
                                 "\">\r\n<input type=\"hidden\" name=\"func\" value=\"frontend\">\r\n";
        EXPECT_EQ(QuickFormTextForm(kBase, c.merchantId, c.buttonText),
                  head + "<input type=\"Submit\" name=\"Config\" value=\"" + c.buttonText +
                      "\">\r\n</form>\r\n")
            << c.what;
        EXPECT_EQ(QuickFormImageForm(kBase, c.merchantId, c.image),
                  head + "<input type=\"image\" name=\"Config\" src=\"" + c.image +
                      "\" border=\"0\">\r\n</form>\r\n")
            << c.what;
    }
    // Repeats the first row with the full output spelled out, so the expected text can be read as
    // a whole and does not rest on the concatenation above.
    EXPECT_EQ(QuickFormTextForm(kBase, "demo123", "Order"),
              "<form method=\"post\" action=\"BASE/dwos-bin/proc_ordr.pl\">\r\n"
              "<input type=\"hidden\" name=\"nccust\" value=\"demo123\">\r\n"
              "<input type=\"hidden\" name=\"func\" value=\"frontend\">\r\n"
              "<input type=\"Submit\" name=\"Config\" value=\"Order\">\r\n"
              "</form>\r\n");
}

// Checks the address once per row through both link kinds, since they share the code that builds
// it.
TEST(DrivenSearchLink, AddressCases)
{
    struct Case {
        const char* what;
        std::string merchantId;
        DrivenQuery query;
        std::string address; // after the script's question mark
    };
    // The field and value pair stays even when both are empty, giving "&=", whereas an empty sort
    // field or limit removes its whole parameter. The rows with just one of the two show that
    // neither depends on the other. Parameters keep the order merchant, pair, sort, limit.
    const Case cases[] = {
        {"worked example", "demo123", {"Category", "shoes", "Price", "10"},
         "nccust=demo123&Category=shoes&sortby=Price&limit=10"},
        {"empty field and value", "demo123", {"", "", "", ""}, "nccust=demo123&="},
        {"empty merchant", "", {"Name", "x", "", ""}, "nccust=&Name=x"},
        {"limit without sort", "demo123", {"Code", "A1", "", "5"}, "nccust=demo123&Code=A1&limit=5"},
        {"sort without limit", "demo123", {"Code", "A1", "Name", ""}, "nccust=demo123&Code=A1&sortby=Name"},
        {"value as typed", "demo123", {"Name", "red & blue=x y", "", ""},
         "nccust=demo123&Name=red & blue=x y"},
    };
    for (const auto& c : cases) {
        // Adds the closing quote of href, which both link kinds need before they go on with their
        // own text.
        const std::string opening = "<a href=\"BASE/dwos-bin/query.pl?" + c.address + "\"";
        EXPECT_EQ(DrivenSearchTextLink(kBase, c.merchantId, c.query, "Shoes"),
                  opening + ">Shoes</a>\r\n")
            << c.what;
        // The picture set is kept to the normal image, so the one script expected is the mouse-out
        // one and the row's address remains the thing under test.
        EXPECT_EQ(DrivenSearchImageLink(kBase, c.merchantId, c.query, {"i.gif", "", ""}, "DsearchImage7"),
                  opening + " onMouseOut=\"DsearchImage7.src='i.gif';\">\r\n"
                            "<img src=\"i.gif\" name=\"DsearchImage7\" border=\"0\"></a>\r\n")
            << c.what;
    }
}

TEST(DrivenSearchLink, WorkedExamples)
{
    // The same query serves all the comparisons below, so they differ in the link text or the
    // pictures and share one address.
    const DrivenQuery query{"Category", "shoes", "Price", "10"};
    EXPECT_EQ(DrivenSearchTextLink(kBase, "demo123", query, "Shoes"),
              "<a href=\"BASE/dwos-bin/query.pl?nccust=demo123&Category=shoes&sortby=Price&limit=10\">"
              "Shoes</a>\r\n");
    // With an empty text the end tag follows the bracket directly.
    EXPECT_EQ(DrivenSearchTextLink(kBase, "demo123", query, ""),
              "<a href=\"BASE/dwos-bin/query.pl?nccust=demo123&Category=shoes&sortby=Price&limit=10\">"
              "</a>\r\n");
    EXPECT_EQ(DrivenSearchImageLink(kBase, "demo123", query,
                                    {"images/shoes.gif", "images/shoes_on.gif", ""}, "DsearchImage905"),
              "<a href=\"BASE/dwos-bin/query.pl?nccust=demo123&Category=shoes&sortby=Price&limit=10\" "
              "onMouseOver=\"DsearchImage905.src='images/shoes_on.gif';\" "
              "onMouseOut=\"DsearchImage905.src='images/shoes.gif';\">\r\n"
              "<img src=\"images/shoes.gif\" name=\"DsearchImage905\" border=\"0\"></a>\r\n");
    // Adding a click picture to the previous call appends one attribute after the mouse-out script
    // and changes nothing else.
    EXPECT_EQ(DrivenSearchImageLink(kBase, "demo123", query,
                                    {"images/shoes.gif", "images/shoes_on.gif", "images/shoes_down.gif"},
                                    "DsearchImage905"),
              "<a href=\"BASE/dwos-bin/query.pl?nccust=demo123&Category=shoes&sortby=Price&limit=10\" "
              "onMouseOver=\"DsearchImage905.src='images/shoes_on.gif';\" "
              "onMouseOut=\"DsearchImage905.src='images/shoes.gif';\" "
              "onClick=\"DsearchImage905.src='images/shoes_down.gif';\">\r\n"
              "<img src=\"images/shoes.gif\" name=\"DsearchImage905\" border=\"0\"></a>\r\n");
}

// Takes the fraction as an argument, which is what makes the name repeatable in a test.
TEST(ImageName, WholePartOfTenThousandTimesR)
{
    struct Case {
        double r;
        const char* expected;
    };
    // The rows cover the lower end, exact products and fractions to be cut off: 0.12345 times
    // 10000 is 1234.5 and gives 1234, and 0.99999999 gives 9999 and not 10000, which rounding to
    // nearest would produce. For 0.0427 the floating-point product must not land just below 427,
    // or the name would end in 426.
    const Case cases[] = {{0.0, "ViewCartImage0"},      {0.0427, "ViewCartImage427"},
                          {0.5, "ViewCartImage5000"},   {0.12345, "ViewCartImage1234"},
                          {0.00099, "ViewCartImage9"},  {0.99999999, "ViewCartImage9999"}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageNameFor("ViewCartImage", c.r), c.expected) << c.r;
    // With no prefix the name is the bare number, here 0.25 times 10000.
    EXPECT_EQ(ImageNameFor("", 0.25), "2500");
}

} // namespace
} // namespace tolvari
