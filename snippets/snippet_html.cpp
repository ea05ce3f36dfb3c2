/*
 * Builds the HTML a shop page needs to reach the store service: links to its cart and search
 * scripts, and forms that post to its order and query scripts. The unnamed namespace holds the
 * shared parts, namely script paths, addresses and form heads that are left open. A public
 * function picks one of these, adds its own button or link text and closes the markup. The image
 * links all pass through ImageLink, which takes the start of an anchor tag and a token set. No
 * function keeps state, so calls may come in any order once the constants below are initialised.
 */
#include "snippets/snippet_html.h"

#include <cmath>

namespace tolvari {

namespace {

// Ends in the switch that the merchant id follows directly, so nothing may be put between the two.
// These strings are built at program start, so another file's static initialiser must not count on
// them.
const std::string kViewCartScript = std::string(kStoreScriptFolder) + "gen-m2o.pl?-m";
constexpr std::string_view kViewCartQueryEnd = "+-t";
const std::string kOrderScript = std::string(kStoreScriptFolder) + "proc_ordr.pl";
// The question mark belongs to the constant because the merchant id alone is the query here.
const std::string kSearchScript = std::string(kStoreScriptFolder) + "gen-srch.pl?";
// Serves both as a form action and as a link address, so the question mark is left to
// drivenSearchOpening.
const std::string kQueryScript = std::string(kStoreScriptFolder) + "query.pl";
constexpr int kImageNumberRange = 10000;

// Appends one script attribute that swaps the picture. The token already holds the attribute name,
// the equals sign and the opening double quote, and the last append closes both quotes. With the
// token onClick=", the name DsearchImage0 and the picture c.gif, it adds
// onClick="DsearchImage0.src='c.gif';" after a space.
void appendScript(std::string& text, std::string_view token, const std::string& name,
                  const std::string& picture)
{
    text += ' ';
    text += token;
    text += name;
    text += ".src='";
    text += picture;
    text += "';\"";
}

// For the base BASE and the merchant demo123 this gives BASE/dwos-bin/gen-m2o.pl?-mdemo123+-t.
std::string viewCartAddress(const std::string& base, const std::string& merchantId)
{
    std::string address = base;
    address += kViewCartScript;
    address += merchantId;
    address += kViewCartQueryEnd;
    return address;
}

// Leaves the form open: the caller must add the order field or button and the closing tag. The
// product code is the name of a hidden field and not its value, which is fixed at 1.
std::string orderFormHead(const std::string& base, const std::string& merchantId,
                          const std::string& productCode)
{
    std::string head = "<form method=\"post\" action=\"" + base;
    head += kOrderScript;
    head += "\">\r\n";
    head += "<input type=\"hidden\" name=\"nccust\" value=\"" + merchantId + "\">\r\n";
    head += "<input type=\"hidden\" name=\"" + productCode + "\" value=\"1\">\r\n";
    return head;
}

std::string searchAddress(const std::string& base, const std::string& merchantId)
{
    std::string address = base;
    address += kSearchScript;
    address += merchantId;
    return address;
}

// Also leaves the form open for its button. The size is text and is not parsed as a number.
std::string quickSearchHead(const std::string& base, const std::string& merchantId,
                            const SearchBox& box)
{
    std::string head = "<FORM method=\"post\" action=\"" + base;
    head += kQueryScript;
    head += "\">\r\n";
    head += "<INPUT TYPE=\"hidden\" NAME=\"nccust\" VALUE=\"" + merchantId + "\">\r\n";
    head += "<INPUT TYPE=\"text\" NAME=\"" + box.fieldName + "\" VALUE=\"" + box.defaultValue +
            "\" SIZE=\"" + box.size + "\">\r\n";
    return head;
}

// Posts to the same script as orderFormHead, but sends the func field where that one sends the
// product field.
std::string quickFormHead(const std::string& base, const std::string& merchantId)
{
    std::string head = "<form method=\"post\" action=\"" + base;
    head += kOrderScript;
    head += "\">\r\n";
    head += "<input type=\"hidden\" name=\"nccust\" value=\"" + merchantId + "\">\r\n";
    head += "<input type=\"hidden\" name=\"func\" value=\"frontend\">\r\n";
    return head;
}

// The link's opening up to the end of its address, before the quote that closes href.
std::string drivenSearchOpening(const std::string& base, const std::string& merchantId,
                                const DrivenQuery& query)
{
    std::string opening = "<a href=\"" + base;
    opening += kQueryScript;
    opening += "?nccust=" + merchantId;
    // Written without a check, so an empty field and value still leave "&=" in the address.
    opening += "&" + query.field + "=" + query.value;
    // The two optional parts are tested separately, so either can appear alone; when both do,
    // sortby comes first.
    if (!query.sortBy.empty())
        opening += "&sortby=" + query.sortBy;
    if (!query.limit.empty())
        opening += "&limit=" + query.limit;
    return opening;
}

} // namespace

std::string ImageLink(std::string opening, const LinkImages& images, const std::string& name,
                      const LinkTokens& tokens)
{
    // The opening is taken by value and moved, so a temporary built by a caller is extended in
    // place rather than copied.
    std::string link = std::move(opening);
    if (!images.rollOver.empty())
        appendScript(link, tokens.mouseOver, name, images.rollOver);
    // Restores the normal picture, and depends on that picture alone: a link without a roll-over
    // still gets this attribute.
    if (!images.image.empty())
        appendScript(link, tokens.mouseOut, name, images.image);
    if (!images.onClick.empty())
        appendScript(link, tokens.click, name, images.onClick);
    // The bracket ends the anchor tag that the caller opened, so no attribute can be added to it
    // after this point.
    link += ">\r\n<img src=\"" + images.image + "\" name=\"" + name;
    // The closing token begins with the quote that ends the name attribute, and also brings the
    // border and the anchor's end tag.
    link += tokens.closing;
    return link;
}

std::string ImageNameFor(const std::string& prefix, double r)
{
    // Rounds down and does not pad: 0.12345 gives 1234 and 0.00099 gives 9.
    const auto number = static_cast<int>(std::floor(r * kImageNumberRange));
    return prefix + std::to_string(number);
}

std::string ViewCartTextLink(const std::string& base, const std::string& merchantId,
                             const std::string& linkText)
{
    std::string link = "<a href=\"" + viewCartAddress(base, merchantId) + "\">" + linkText + "</a>";
    link += kCrLf;
    return link;
}

std::string ViewCartImageLink(const std::string& base, const std::string& merchantId,
                              const LinkImages& images, const std::string& name)
{
    // The quote added here closes href, as ImageLink expects; the scripts then follow inside the
    // same tag.
    return ImageLink("<a href=\"" + viewCartAddress(base, merchantId) + "\"", images, name,
                     kViewCartTokens);
}

std::string AddToCartTextForm(const std::string& base, const std::string& merchantId,
                              const std::string& productCode, const std::string& buttonText)
{
    std::string form = orderFormHead(base, merchantId, productCode);
    form += "<input type=\"submit\" name=\"order\" value=\"" + buttonText + "\">\r\n";
    form += "</form>\r\n";
    return form;
}

std::string AddToCartImageForm(const std::string& base, const std::string& merchantId,
                               const std::string& productCode, const std::string& buttonText,
                               const std::string& image)
{
    std::string form = orderFormHead(base, merchantId, productCode);
    // The image button below has no name, so the order text travels in this hidden field instead
    // of on the button.
    form += "<input type=\"hidden\" name=\"order\" value=\"" + buttonText + "\">\r\n";
    form += "<input type=\"image\" src=\"" + image + "\" border=\"0\">\r\n";
    form += "</form>\r\n";
    return form;
}

std::string SearchTextLink(const std::string& base, const std::string& merchantId,
                           const std::string& linkText)
{
    std::string link = "<a href=\"" + searchAddress(base, merchantId) + "\">" + linkText + "</a>";
    link += kCrLf;
    return link;
}

std::string SearchImageLink(const std::string& base, const std::string& merchantId,
                            const LinkImages& images, const std::string& name)
{
    return ImageLink("<a href=\"" + searchAddress(base, merchantId) + "\"", images, name,
                     kSearchTokens);
}

std::string QuickSearchTextForm(const std::string& base, const std::string& merchantId,
                                const SearchBox& box)
{
    std::string form = quickSearchHead(base, merchantId, box);
    form += "<INPUT TYPE=\"submit\" NAME=\"Submit\" VALUE=\"Search\">\r\n";
    form += "</FORM>\r\n";
    return form;
}

std::string QuickSearchImageForm(const std::string& base, const std::string& merchantId,
                                 const SearchBox& box, const std::string& image)
{
    std::string form = quickSearchHead(base, merchantId, box);
    // The image button sends no value of its own, so the field the text button sends goes hidden.
    form += "<INPUT TYPE=\"hidden\" NAME=\"Submit\" VALUE=\"Search\">\r\n";
    form += "<INPUT TYPE=\"image\" SRC=\"" + image + "\" border=\"0\">\r\n";
    form += "</FORM>\r\n";
    return form;
}

std::string QuickFormTextForm(const std::string& base, const std::string& merchantId,
                              const std::string& buttonText)
{
    std::string form = quickFormHead(base, merchantId);
    form += "<input type=\"Submit\" name=\"Config\" value=\"" + buttonText + "\">\r\n";
    form += "</form>\r\n";
    return form;
}

std::string QuickFormImageForm(const std::string& base, const std::string& merchantId,
                               const std::string& image)
{
    std::string form = quickFormHead(base, merchantId);
    // Here the image button itself carries the Config name, so no button text is needed and no
    // hidden field stands in for it.
    form += "<input type=\"image\" name=\"Config\" src=\"" + image + "\" border=\"0\">\r\n";
    form += "</form>\r\n";
    return form;
}

std::string DrivenSearchTextLink(const std::string& base, const std::string& merchantId,
                                 const DrivenQuery& query, const std::string& linkText)
{
    // The opening stops before the quote that closes href, so it is supplied here together with
    // the end of the tag.
    std::string link = drivenSearchOpening(base, merchantId, query) + "\">" + linkText + "</a>";
    link += kCrLf;
    return link;
}

std::string DrivenSearchImageLink(const std::string& base, const std::string& merchantId,
                                  const DrivenQuery& query, const LinkImages& images,
                                  const std::string& name)
{
    return ImageLink(drivenSearchOpening(base, merchantId, query) + "\"", images, name,
                     kDrivenSearchTokens);
}

} // namespace tolvari
