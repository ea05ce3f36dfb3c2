#pragma once
// The Driven Search dialog: a link that runs a fixed search in the merchant's store, as text
// or as an image with roll-over and on-click pictures.
#include "snippets/image_link_dialog.h"
#include "snippets/snippet_html.h"

namespace tolvari {

class frmDrivenSearch : public LinkPicturesDialog {
    Q_OBJECT
public:
    frmDrivenSearch();

    void Combo1_Click(int index);
    void Combo2_Click(int index);

    QLabel* Label1;
    QLineEdit* Text1; // field to search
    QComboBox* Combo1;
    QLabel* Label2;
    QLineEdit* Text5; // value to look for
    QLabel* Label3;
    QLineEdit* Text6; // sort field
    QComboBox* Combo2;
    QLabel* Label4;
    QLineEdit* Text7; // limit
    QFrame* Line1;
    QLabel* Label5;
    QLineEdit* Text8; // link text
    QFrame* Line2;
    QLabel* Label6; // image
    QLabel* Label7; // roll-over image
    QLabel* Label8; // on-click image
    QFrame* Line3;

protected:
    void fillFrom(const SnippetValues& snippet) override;
    std::string textForm(const SnippetContext& context) const override;
    std::string imageForm(const SnippetContext& context) const override;

private:
    DrivenQuery query() const;
};

} // namespace tolvari
