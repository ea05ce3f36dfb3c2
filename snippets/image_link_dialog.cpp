/*
 * Holds what the link dialogs share: the three picture rows, and a whole dialog for a plain link.
 * A derived constructor calls addPictureRows at the point where the rows belong; this sets Text2
 * to Text4, which pictures() and showPictures() then rely on. ImageLinkDialog puts a link text box
 * above the rows and leaves the HTML to the two function pointers of its kind.
 */
#include "snippets/image_link_dialog.h"

#include <QCheckBox>

namespace tolvari {

LinkPicturesDialog::PictureRows LinkPicturesDialog::addPictureRows(
    const std::array<const char*, 3>& labelNames, const std::array<const char*, 2>& lineNames,
    const std::array<const char*, 3>& imageKeys, const char* tickKey)
{
    // The labels and lines are returned because each dialog keeps them in members of its own: the
    // first label is Label2 in ImageLinkDialog but Label6 in frmDrivenSearch.
    PictureRows rows{};
    addWideRow(Check1);
    rows.lineAbove = addLine(lineNames[0]);
    std::tie(rows.labels[0], Text2, Command3) = addImageRow(labelNames[0], "Image:", "Text2", "Command3");
    std::tie(rows.labels[1], Text3, Command1) =
        addImageRow(labelNames[1], "Roll Over Image:", "Text3", "Command1");
    std::tie(rows.labels[2], Text4, Command2) =
        addImageRow(labelNames[2], "On Click Image:", "Text4", "Command2");
    rows.lineBelow = addLine(lineNames[1]);
    rememberFields({{imageKeys[0], Text2}, {imageKeys[1], Text3}, {imageKeys[2], Text4}}, tickKey);
    return rows;
}

LinkImages LinkPicturesDialog::pictures() const
{
    return {textOf(Text2), textOf(Text3), textOf(Text4)};
}

void LinkPicturesDialog::showPictures(const SnippetValues& snippet)
{
    if (!snippet.imageForm)
        return;
    setTextOf(Text2, snippet.images.image);
    setTextOf(Text3, snippet.images.rollOver);
    setTextOf(Text4, snippet.images.onClick);
}

// The kind is kept by reference for textForm and imageForm, so it must live as long as the dialog;
// a temporary would dangle.
ImageLinkDialog::ImageLinkDialog(const ImageLinkDialogKind& kind)
    : LinkPicturesDialog(kind.traits), kind_(kind)
{
    std::tie(Label1, Text1) = addTextRow("Label1", "Link Text:", "Text1", kind.defaultLinkText);
    const auto rows =
        addPictureRows({"Label2", "Label3", "Label4"}, {"Line1", "Line2"}, kind.imageKeys, kind.tickKey);
    std::tie(Label2, Label3, Label4) = std::tuple_cat(rows.labels);
    Line1 = rows.lineAbove;
    Line2 = rows.lineBelow;
}

void ImageLinkDialog::fillFrom(const SnippetValues& snippet)
{
    if (!snippet.imageForm)
        setTextOf(Text1, snippet.text);
    showPictures(snippet);
}

std::string ImageLinkDialog::textForm(const SnippetContext& context) const
{
    return kind_.textLink(context.base, context.merchantId, textOf(Text1));
}

std::string ImageLinkDialog::imageForm(const SnippetContext& context) const
{
    return kind_.imageLink(context.base, context.merchantId, pictures(), context.imageName);
}

} // namespace tolvari
