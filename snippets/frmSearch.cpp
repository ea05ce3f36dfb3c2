#include "snippets/frmSearch.h"

#include "snippets/snippet_html.h"

#include <QCheckBox>

namespace tolvari {

namespace {
constexpr SnippetDialogTraits kSearch{"frmSearch", "Tolvari Search", "\\help\\Search QuickHelp.htm",
                                      "SearchImage", true};
constexpr const char* kDefaultLinkText = "Search";
} // namespace

frmSearch::frmSearch() : SnippetDialog(kSearch)
{
    std::tie(Label1, Text1) = addTextRow("Label1", "Link Text:", "Text1", kDefaultLinkText);
    addWideRow(Check1);
    Line1 = addLine("Line1");
    std::tie(Label2, Text2, Command3) = addImageRow("Label2", "Image:", "Text2", "Command3");
    std::tie(Label3, Text3, Command1) = addImageRow("Label3", "Roll Over Image:", "Text3", "Command1");
    std::tie(Label4, Text4, Command2) = addImageRow("Label4", "On Click Image:", "Text4", "Command2");
    Line2 = addLine("Line2");
    rememberFields({{"SImg", Text2}, {"SROImg", Text3}, {"SONCImg", Text4}}, "SONCheck");
}

std::string frmSearch::textForm(const SnippetContext& context) const
{
    return SearchTextLink(context.base, context.merchantId, textOf(Text1));
}

std::string frmSearch::imageForm(const SnippetContext& context) const
{
    return SearchImageLink(context.base, context.merchantId,
                           {textOf(Text2), textOf(Text3), textOf(Text4)}, context.imageName);
}

TOLVARI_REGISTER_FORM(frmSearch)

} // namespace tolvari
