#pragma once
// The Add To Cart dialog: a small order form that posts one product of the merchant's item
// file to the store service, with a text or an image button.
#include "catalogue/product_pager.h"
#include "snippets/snippet_dialog.h"

class QComboBox;

namespace tolvari {

class ProductListModel;

class frmAddToCart : public SnippetDialog {
    Q_OBJECT
public:
    frmAddToCart();

    // Restores the remembered fields and fills the product list from the item file.
    void Form_Load() override;
    void Combo1_Click(int index);
    void Command1_Click(); // "&-30 Items"
    void Command2_Click(); // "&+30 Items"

    QLabel* Label1;
    QLineEdit* Text1; // product code
    QComboBox* Combo1; // one page of the product list
    QComboBox* Combo2; // the full product list, never shown
    QPushButton* Command1;
    QPushButton* Command2;
    QFrame* Line1;
    QLabel* Label2;
    QLineEdit* Text2; // button text
    QLineEdit* Text3; // button image
    QPushButton* Command3;
    QFrame* Line2;

protected:
    void fillFrom(const SnippetValues& snippet) override;
    bool readyForOk() override;
    std::string textForm(const SnippetContext& context) const override;
    std::string imageForm(const SnippetContext& context) const override;

private:
    void fillProductList(const std::string& section);
    ProductCodes readProductCodes(const std::string& section);
    void showPage();

    ProductPager pager_;
    ProductListModel* fullList_;
};

} // namespace tolvari
