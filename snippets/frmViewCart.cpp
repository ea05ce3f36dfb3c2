#include "snippets/frmViewCart.h"

#include "snippets/snippet_html.h"

#include <QCheckBox>

namespace tolvari {

namespace {
constexpr SnippetDialogTraits kViewCart{"frmViewCart", "Tolvari View Cart",
                                        "\\help\\ViewCart QuickHelp.htm", "ViewCartImage", true};
constexpr const char* kDefaultLinkText = "View Cart";
} // namespace

frmViewCart::frmViewCart() : SnippetDialog(kViewCart)
{
    std::tie(Label1, Text1) = addTextRow("Label1", "Link Text:", "Text1", kDefaultLinkText);
    addWideRow(Check1);
    Line1 = addLine("Line1");
    std::tie(Label2, Text2, Command3) = addImageRow("Label2", "Image:", "Text2", "Command3");
    std::tie(Label3, Text3, Command1) = addImageRow("Label3", "Roll Over Image:", "Text3", "Command1");
    std::tie(Label4, Text4, Command2) = addImageRow("Label4", "On Click Image:", "Text4", "Command2");
    Line2 = addLine("Line2");
    rememberFields({{"VCImg", Text2}, {"VCROImg", Text3}, {"VOCImg", Text4}}, "VOCCheck");
}

std::string frmViewCart::textForm(const SnippetContext& context) const
{
    return ViewCartTextLink(context.base, context.merchantId, textOf(Text1));
}

std::string frmViewCart::imageForm(const SnippetContext& context) const
{
    return ViewCartImageLink(context.base, context.merchantId,
                             {textOf(Text2), textOf(Text3), textOf(Text4)}, context.imageName);
}

TOLVARI_REGISTER_FORM(frmViewCart)

} // namespace tolvari
