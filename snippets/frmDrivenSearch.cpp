/*
 * Builds the dialog for a link that runs a fixed query and moves its values between the fields and
 * a snippet. fillFrom writes a snippet into the fields; textForm and imageForm read the search
 * part back through query(), one adding the link text and the other the pictures of the base
 * class. The two combo boxes merely overwrite a text box, so a value typed by hand counts just as
 * much.
 */
#include "snippets/frmDrivenSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace tolvari {

namespace {
constexpr SnippetDialogTraits kDrivenSearch{"frmDrivenSearch", "Tolvari Driven Search",
                                            "\\help\\DrivenSearch QuickHelp.htm",
                                            SnippetKind::DrivenSearch};
} // namespace

frmDrivenSearch::frmDrivenSearch() : LinkPicturesDialog(kDrivenSearch)
{
    std::tie(Label1, Text1) = addTextRow("Label1", "Search Field:", "Text1");
    Combo1 = addChoicesBesideLastRow("Combo1", {"Name", "Description", "Category", "Code"});
    // Text2 to Text4 are the picture boxes of LinkPicturesDialog; declaring one of those names
    // here would hide the base member.
    std::tie(Label2, Text5) = addTextRow("Label2", "Search For:", "Text5");
    std::tie(Label3, Text6) = addTextRow("Label3", "Sort By:", "Text6");
    Combo2 = addChoicesBesideLastRow("Combo2", {"Name", "Description", "Category", "Price", "Code"});
    std::tie(Label4, Text7) = addTextRow("Label4", "Limit:", "Text7");
    Line1 = addLine("Line1");
    std::tie(Label5, Text8) = addTextRow("Label5", "Link Text", "Text8");
    const auto rows = addPictureRows({"Label6", "Label7", "Label8"}, {"Line2", "Line3"},
                                     {"DrImage", "DrImgRO", "DrOnClick"}, "DrCheck");
    // A std::tie cannot be assigned from a std::array, so std::tuple_cat first turns the three
    // labels into a tuple.
    std::tie(Label6, Label7, Label8) = std::tuple_cat(rows.labels);
    Line2 = rows.lineAbove;
    Line3 = rows.lineBelow;
    connect(Combo1, &QComboBox::activated, this, [this](int index) { Combo1_Click(index); });
    connect(Combo2, &QComboBox::activated, this, [this](int index) { Combo2_Click(index); });
}

void frmDrivenSearch::Combo1_Click(int index)
{
    Text1->setText(Combo1->itemText(index));
}

void frmDrivenSearch::Combo2_Click(int index)
{
    Text6->setText(Combo2->itemText(index));
}

DrivenQuery frmDrivenSearch::query() const
{
    // The order is field, value, sort field and limit; all four come from textOf, so a swap would
    // compile unnoticed.
    return {textOf(Text1), textOf(Text5), textOf(Text6), textOf(Text7)};
}

void frmDrivenSearch::fillFrom(const SnippetValues& snippet)
{
    setTextOf(Text1, snippet.query.field);
    setTextOf(Text5, snippet.query.value);
    setTextOf(Text6, snippet.query.sortBy);
    setTextOf(Text7, snippet.query.limit);
    // An image snippet leaves the link text as it is, just as showPictures leaves the pictures for
    // a text snippet.
    if (!snippet.imageForm)
        setTextOf(Text8, snippet.text);
    showPictures(snippet);
}

std::string frmDrivenSearch::textForm(const SnippetContext& context) const
{
    return DrivenSearchTextLink(context.base, context.merchantId, query(), textOf(Text8));
}

std::string frmDrivenSearch::imageForm(const SnippetContext& context) const
{
    return DrivenSearchImageLink(context.base, context.merchantId, query(), pictures(),
                                 context.imageName);
}

TOLVARI_REGISTER_FORM(frmDrivenSearch)

} // namespace tolvari
