/*
 * Builds the dialog for a product's order form and lets the user page through the product codes of
 * the web's item file. Form_Load restores the fields and reads the codes into pager_, showPage
 * copies one page of them into Combo1, and Command1 and Command2 move between pages. Choosing an
 * entry copies it to Text1, and it is Text1, not the list, that readyForOk tests and both HTML
 * forms read. fullList_ is a model over the pager's codes, so the codes are replaced inside its
 * update call.
 */
#include "snippets/frmAddToCart.h"

#include "addin_runtime/addin_state.h"
#include "addin_runtime/messages.h"
#include "addin_runtime/widgets.h"
#include "catalogue/item_file.h"
#include "catalogue/product_list_model.h"
#include "platform/install.h"
#include "platform/services.h"
#include "snippets/snippet_html.h"
#include "snippets/web_item_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tolvari {

namespace {

constexpr SnippetDialogTraits kAddToCart{"frmAddToCart", "Tolvari Add To Cart",
                                         "\\help\\AddtoCart QuickHelp.htm", SnippetKind::AddToCart};
constexpr const char* kProductCodeLabel = "Product Code";
constexpr const char* kProductListName = "Product list";
constexpr const char* kDefaultButtonText = "Add To Cart";
constexpr const char* kNoProduct = "You must select a product!";
constexpr const char* kScratchFileName = "/temp.txt";

std::string itemFileUnreadable(const std::string& path)
{
    return "The item file \"" + path + "\" could not be read. The product list is empty.";
}

std::string itemFileTooLarge(const std::string& path)
{
    return "The item file \"" + path + "\" is too large to be read. The product list is empty.";
}

std::string scratchFileUnwritable(const std::string& path)
{
    return "The file \"" + path + "\" could not be written. The product list is empty.";
}

QComboBox* newList(QWidget* parent, const char* name)
{
    return named(new QComboBox(parent), name);
}

} // namespace

// The initializer of fullList_ uses pager_, so pager_ must stay declared before it in the class.
frmAddToCart::frmAddToCart()
    : SnippetDialog(kAddToCart),
      Combo1(newList(this, "Combo1")),
      Combo2(newList(this, "Combo2")),
      Command1(newButton(this, "Command1", "&-30 Items")),
      Command2(newButton(this, "Command2", "&+30 Items")),
      fullList_(new ProductListModel(pager_.codes(), this))
{
    // The product code stands under its label, above the list it is chosen from.
    Label1 = newLabel(this, "Label1", kProductCodeLabel);
    addWideRow(Label1);
    Text1 = named(new QLineEdit(this), "Text1");
    Label1->setBuddy(Text1);
    addWideRow(Text1);
    Combo1->setAccessibleName(qs(kProductListName));
    addWideRow(Combo1);
    addButtonRow({Command1, Command2});
    Line1 = addLine("Line1");
    std::tie(Label2, Text2) = addTextRow("Label2", "Button Text:", "Text2", kDefaultButtonText);
    addWideRow(Check1);
    std::tie(std::ignore, Text3, Command3) = addImageRow(nullptr, "", "Text3", "Command3");
    Line2 = addLine("Line2");
    rememberFields({{"AddCartImage", Text3}}, "AddCartImageCh");

    // Combo2 has the whole list through the model but stays hidden, while Combo1 gets plain items,
    // one page at a time.
    Combo2->setModel(fullList_);
    Combo2->hide();
    // Qt emits activated only when the user chooses an entry, so refilling Combo1 in showPage does
    // not overwrite the product code in Text1.
    connect(Combo1, &QComboBox::activated, this, [this](int index) { Combo1_Click(index); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frmAddToCart::Form_Load()
{
    RunReportingErrors([this] {
        // The list and the codes are emptied before anything that can throw, so a failed load does
        // not leave the products of an earlier one on show.
        Combo1->clear();
        fullList_->update([this] { pager_.reset({}); });
        const auto section = OpenWebSection();
        loadFields(section);
        fillProductList(section);
    });
}

void frmAddToCart::fillProductList(const std::string& section)
{
    // The codes are read before the update starts, so a message about a failed read appears
    // outside it and the update covers just the swap.
    auto codes = readProductCodes(section);
    fullList_->update([&] { pager_.reset(std::move(codes)); });
    showPage();
    Command1->setEnabled(pager_.pagingEnabled());
    Command2->setEnabled(pager_.pagingEnabled());
}

ProductCodes frmAddToCart::readProductCodes(const std::string& section)
{
    // A web without an item file gives an empty list with no message. The three failures caught
    // below each give a message and then the same empty list, while other exceptions go on to the
    // caller.
    const auto itemFile = WebItemFileOf(section);
    if (!itemFile)
        return {};
    try {
        return LoadProductCodes(itemFile->path, itemFile->options, fp::workingFolder(kAppTitle) + kScratchFileName);
    } catch (const ItemFileUnreadable& failure) {
        ShowStop(itemFileUnreadable(failure.path), kAppTitle);
    } catch (const ItemFileTooLarge& failure) {
        ShowStop(itemFileTooLarge(failure.path), kAppTitle);
    } catch (const ScratchFileUnwritable& failure) {
        ShowStop(scratchFileUnwritable(failure.path), kAppTitle);
    }
    return {};
}

void frmAddToCart::showPage()
{
    Combo1->clear();
    // pageEnd is one past the last entry: a page from 30 to 45 shows the 15 codes 30 to 44.
    for (std::size_t i = pager_.pageBegin(); i < pager_.pageEnd(); ++i)
        Combo1->addItem(QString::fromStdString(pager_.codes().text(i)));
    // Qt selects the first item added to an empty combo box, which would look like a chosen
    // product, so the selection is cleared.
    Combo1->setCurrentIndex(-1);
}

void frmAddToCart::Combo1_Click(int index)
{
    Text1->setText(Combo1->itemText(index));
}

void frmAddToCart::Command1_Click()
{
    pager_.back();
    showPage();
}

void frmAddToCart::Command2_Click()
{
    // When forward() returns false the list is not refilled and keeps its selection, whereas
    // Command1_Click refills it whatever back() does.
    if (pager_.forward())
        showPage();
}

void frmAddToCart::fillFrom(const SnippetValues& snippet)
{
    setTextOf(Text1, snippet.productCode);
    setTextOf(Text2, snippet.text);
    // A text button snippet leaves the image box as it is. The button text is set for both kinds
    // because imageForm uses it too.
    if (snippet.imageForm)
        setTextOf(Text3, snippet.images.image);
}

bool frmAddToCart::readyForOk()
{
    // Text that is not empty is enough, so a code typed by hand passes even if the product list
    // does not contain it.
    if (!Text1->text().isEmpty())
        return true;
    ShowStop(kNoProduct, kErrorTitle);
    return false;
}

std::string frmAddToCart::textForm(const SnippetContext& context) const
{
    return AddToCartTextForm(context.base, context.merchantId, textOf(Text1), textOf(Text2));
}

std::string frmAddToCart::imageForm(const SnippetContext& context) const
{
    return AddToCartImageForm(context.base, context.merchantId, textOf(Text1), textOf(Text2),
                              textOf(Text3));
}

TOLVARI_REGISTER_FORM(frmAddToCart)

} // namespace tolvari
