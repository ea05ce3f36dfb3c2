#pragma once
// The Search dialog: a link to the search page of the merchant's store, as text or as an
// image with roll-over and on-click pictures.
#include "snippets/snippet_dialog.h"

namespace tolvari {

class frmSearch : public SnippetDialog {
    Q_OBJECT
public:
    frmSearch();

    QLabel* Label1;
    QLineEdit* Text1; // link text
    QFrame* Line1;
    QLabel* Label2;
    QLineEdit* Text2; // image
    QPushButton* Command3;
    QLabel* Label3;
    QLineEdit* Text3; // roll-over image
    QPushButton* Command1;
    QLabel* Label4;
    QLineEdit* Text4; // on-click image
    QPushButton* Command2;
    QFrame* Line2;

protected:
    std::string textForm(const SnippetContext& context) const override;
    std::string imageForm(const SnippetContext& context) const override;
};

} // namespace tolvari
