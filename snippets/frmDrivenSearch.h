#pragma once
// The Driven Search dialog: a link that runs a fixed search in the merchant's store, as text
// or as an image with roll-over and on-click pictures.
#include "snippets/snippet_dialog.h"
#include "snippets/snippet_html.h"

namespace tolvari {

class frmDrivenSearch : public SnippetDialog {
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
    QLabel* Label6;
    QLineEdit* Text2; // image
    QPushButton* Command3;
    QLabel* Label7;
    QLineEdit* Text3; // roll-over image
    QPushButton* Command1;
    QLabel* Label8;
    QLineEdit* Text4; // on-click image
    QPushButton* Command2;
    QFrame* Line3;

protected:
    std::string textForm(const SnippetContext& context) const override;
    std::string imageForm(const SnippetContext& context) const override;

private:
    DrivenQuery query() const;
};

} // namespace tolvari
