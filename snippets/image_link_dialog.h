#pragma once
// The dialogs whose snippet is one link, as text or as an image with roll-over and on-click
// pictures: the three picture rows they share, and the link dialog of View Cart and Search
// (a link text row above the picture rows).
#include "snippets/snippet_dialog.h"
#include "snippets/snippet_html.h"

#include <array>

namespace tolvari {

// A link dialog's pictures: the image, the roll-over image and the on-click image, each a
// text box with a browse button, remembered per web with the Use Image box.
class LinkPicturesDialog : public SnippetDialog {
    Q_OBJECT
public:
    QLineEdit* Text2 = nullptr; // image
    QPushButton* Command3 = nullptr;
    QLineEdit* Text3 = nullptr; // roll-over image
    QPushButton* Command1 = nullptr;
    QLineEdit* Text4 = nullptr; // on-click image
    QPushButton* Command2 = nullptr;

protected:
    using SnippetDialog::SnippetDialog;

    struct PictureRows {
        std::array<QLabel*, 3> labels;
        QFrame* lineAbove;
        QFrame* lineBelow;
    };
    // The Use Image box, a line, the three picture rows with labels of the given names, and a
    // line; the pictures are remembered under the keys, the Use Image box under tickKey.
    PictureRows addPictureRows(const std::array<const char*, 3>& labelNames,
                               const std::array<const char*, 2>& lineNames,
                               const std::array<const char*, 3>& imageKeys, const char* tickKey);
    LinkImages pictures() const;
    // The pictures of an image link; a text link leaves them as they are.
    void showPictures(const SnippetValues& snippet);
};

// What tells one link dialog of View Cart and Search from the other.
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

class ImageLinkDialog : public LinkPicturesDialog {
    Q_OBJECT
public:
    explicit ImageLinkDialog(const ImageLinkDialogKind& kind);

    QLabel* Label1;
    QLineEdit* Text1; // link text
    QFrame* Line1;
    QLabel* Label2; // image
    QLabel* Label3; // roll-over image
    QLabel* Label4; // on-click image
    QFrame* Line2;

protected:
    void fillFrom(const SnippetValues& snippet) override;
    std::string textForm(const SnippetContext& context) const override;
    std::string imageForm(const SnippetContext& context) const override;

private:
    const ImageLinkDialogKind& kind_;
};

} // namespace tolvari
