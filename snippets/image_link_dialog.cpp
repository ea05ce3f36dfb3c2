#include "snippets/image_link_dialog.h"

#include <QCheckBox>

namespace tolvari {

ImageLinkDialog::ImageLinkDialog(const ImageLinkDialogKind& kind)
    : SnippetDialog(kind.traits), kind_(kind)
{
    std::tie(Label1, Text1) = addTextRow("Label1", "Link Text:", "Text1", kind.defaultLinkText);
    addWideRow(Check1);
    Line1 = addLine("Line1");
    std::tie(Label2, Text2, Command3) = addImageRow("Label2", "Image:", "Text2", "Command3");
    std::tie(Label3, Text3, Command1) = addImageRow("Label3", "Roll Over Image:", "Text3", "Command1");
    std::tie(Label4, Text4, Command2) = addImageRow("Label4", "On Click Image:", "Text4", "Command2");
    Line2 = addLine("Line2");
    rememberFields({{kind.imageKeys[0], Text2}, {kind.imageKeys[1], Text3}, {kind.imageKeys[2], Text4}},
                   kind.tickKey);
}

std::string ImageLinkDialog::textForm(const SnippetContext& context) const
{
    return kind_.textLink(context.base, context.merchantId, textOf(Text1));
}

std::string ImageLinkDialog::imageForm(const SnippetContext& context) const
{
    return kind_.imageLink(context.base, context.merchantId,
                           {textOf(Text2), textOf(Text3), textOf(Text4)}, context.imageName);
}

} // namespace tolvari
