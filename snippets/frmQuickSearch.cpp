/*
 * Builds the dialog for a small search form and moves its values between the fields and a snippet.
 * textForm and imageForm both take the search box settings from searchBox(), and only imageForm
 * adds the image from Text5. Combo1 just copies a usual field name into Text1, which remains the
 * value that counts.
 */
#include "snippets/frmQuickSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace tolvari {

namespace {
constexpr SnippetDialogTraits kQuickSearch{"frmQuickSearch", "Tolvari Quick Search",
                                           "\\help\\QuickSearch QuickHelp.htm",
                                           SnippetKind::QuickSearch};
constexpr const char* kDefaultSize = "30";
} // namespace

frmQuickSearch::frmQuickSearch() : SnippetDialog(kQuickSearch)
{
    std::tie(Label1, Text1) = addTextRow("Label1", "Field Name to Search:", "Text1");
    Combo1 = addChoicesBesideLastRow("Combo1", {"Name", "Description", "Category"});
    std::tie(Label2, Text2) = addTextRow("Label2", "Size of text box:", "Text2", kDefaultSize);
    std::tie(Label3, Text3) = addTextRow("Label3", "Default Search Value:", "Text3");
    Line1 = addLine("Line1");
    addWideRow(Check1);
    std::tie(Label5, Text5, Command2) = addImageRow("Label5", "Image:", "Text5", "Command2");
    Line2 = addLine("Line2");
    rememberFields({{"QSeaImg", Text5}}, "QCheck2");
    connect(Combo1, &QComboBox::activated, this, [this](int index) { Combo1_Click(index); });
}

void frmQuickSearch::Combo1_Click(int index)
{
    Text1->setText(Combo1->itemText(index));
}

SearchBox frmQuickSearch::searchBox() const
{
    // The order is field name, default value, size, so Text3 comes before Text2, unlike the rows
    // on screen. A swap would compile but exchange the width and the default value.
    return {textOf(Text1), textOf(Text3), textOf(Text2)};
}

void frmQuickSearch::fillFrom(const SnippetValues& snippet)
{
    setTextOf(Text1, snippet.box.fieldName);
    setTextOf(Text2, snippet.box.size);
    setTextOf(Text3, snippet.box.defaultValue);
    // The search box settings belong to both kinds of snippet, but a text button has no image, so
    // Text5 then keeps its content.
    if (snippet.imageForm)
        setTextOf(Text5, snippet.images.image);
}

std::string frmQuickSearch::textForm(const SnippetContext& context) const
{
    return QuickSearchTextForm(context.base, context.merchantId, searchBox());
}

std::string frmQuickSearch::imageForm(const SnippetContext& context) const
{
    return QuickSearchImageForm(context.base, context.merchantId, searchBox(), textOf(Text5));
}

TOLVARI_REGISTER_FORM(frmQuickSearch)

} // namespace tolvari
