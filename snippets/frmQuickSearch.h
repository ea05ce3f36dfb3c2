#pragma once
// The Quick Search dialog: a small search form with one search box and a text or an image
// button, posted to the store's query script.
#include "snippets/snippet_dialog.h"
#include "snippets/snippet_html.h"

namespace tolvari {

class frmQuickSearch : public SnippetDialog {
    Q_OBJECT
public:
    frmQuickSearch();

    void Combo1_Click(int index);

    QLabel* Label1;
    QLineEdit* Text1; // field to search
    QComboBox* Combo1; // the usual fields
    QLabel* Label2;
    QLineEdit* Text2; // width of the search box
    QLabel* Label3;
    QLineEdit* Text3; // default search value
    QFrame* Line1;
    QLabel* Label5;
    QLineEdit* Text5; // button image
    QPushButton* Command2;
    QFrame* Line2;

protected:
    void fillFrom(const SnippetValues& snippet) override;
    std::string textForm(const SnippetContext& context) const override;
    std::string imageForm(const SnippetContext& context) const override;

private:
    SearchBox searchBox() const;
};

} // namespace tolvari
