/*
 * Builds the dialog for a one-button form whose button is either text or an image. Each kind needs
 * one field: textForm reads Text1 and imageForm reads Text2.
 */
#include "snippets/frmQuickForm.h"

#include "snippets/snippet_html.h"

#include <QCheckBox>

namespace tolvari {

namespace {
constexpr SnippetDialogTraits kQuickForm{"frmQuickForm", "Tolvari Quick Form",
                                         "\\help\\QuickForm QuickHelp.htm", SnippetKind::QuickForm};
constexpr const char* kDefaultButtonText = "Order";
} // namespace

frmQuickForm::frmQuickForm() : SnippetDialog(kQuickForm)
{
    std::tie(Label1, Text1) = addTextRow("Label1", "Button Text:", "Text1", kDefaultButtonText);
    addWideRow(Check1);
    Line1 = addLine("Line1");
    std::tie(Label2, Text2, Command3) = addImageRow("Label2", "Image:", "Text2", "Command3");
    Line2 = addLine("Line2");
    // The pointer Text2 is set by the image row above, so this call must come after it.
    rememberFields({{"QFImage", Text2}}, "QCheck");
}

void frmQuickForm::fillFrom(const SnippetValues& snippet)
{
    // Only the box of the snippet's own kind is filled; the other keeps its content, such as the
    // default "Order".
    if (snippet.imageForm)
        setTextOf(Text2, snippet.images.image);
    else
        setTextOf(Text1, snippet.text);
}

std::string frmQuickForm::textForm(const SnippetContext& context) const
{
    return QuickFormTextForm(context.base, context.merchantId, textOf(Text1));
}

std::string frmQuickForm::imageForm(const SnippetContext& context) const
{
    return QuickFormImageForm(context.base, context.merchantId, textOf(Text2));
}

TOLVARI_REGISTER_FORM(frmQuickForm)

} // namespace tolvari
