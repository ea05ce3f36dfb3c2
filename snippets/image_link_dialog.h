#pragma once
// The dialogs whose snippet is one link, as text or as an image with roll-over and on-click
// pictures: a link text row and three image rows, remembered per web.
#include "snippets/snippet_dialog.h"
#include "snippets/snippet_html.h"

#include <array>

namespace tolvari {

// What tells one such dialog from another.
struct ImageLinkDialogKind {
    SnippetDialogTraits traits;
    const char* defaultLinkText;
    std::array<const char*, 3> imageKeys; // image, roll-over image, on-click image
    const char* tickKey;
    std::string (*textLink)(const std::string& base, const std::string& merchantId,
                            const std::string& linkText);
    std::string (*imageLink)(const std::string& base, const std::string& merchantId,
                             const LinkImages& images, const std::string& name);
};

class ImageLinkDialog : public SnippetDialog {
    Q_OBJECT
public:
    explicit ImageLinkDialog(const ImageLinkDialogKind& kind);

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

private:
    const ImageLinkDialogKind& kind_;
};

} // namespace tolvari
