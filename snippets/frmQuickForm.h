#pragma once
// The Quick Form dialog: a one-button form that takes the shopper to the front page of the
// merchant's store, with a text or an image button.
#include "snippets/snippet_dialog.h"

namespace tolvari {

class frmQuickForm : public SnippetDialog {
    Q_OBJECT
public:
    frmQuickForm();

    QLabel* Label1;
    QLineEdit* Text1; // button text
    QFrame* Line1;
    QLabel* Label2;
    QLineEdit* Text2; // button image
    QPushButton* Command3;
    QFrame* Line2;

protected:
    void fillFrom(const SnippetValues& snippet) override;
    std::string textForm(const SnippetContext& context) const override;
    std::string imageForm(const SnippetContext& context) const override;
};

} // namespace tolvari
