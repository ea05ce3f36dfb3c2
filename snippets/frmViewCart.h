#pragma once
// The View Cart dialog: a link to the shopping cart of the merchant's store, as text or as
// an image with roll-over and on-click pictures.
#include "snippets/image_link_dialog.h"

namespace tolvari {

class frmViewCart : public ImageLinkDialog {
    Q_OBJECT
public:
    frmViewCart();
};

} // namespace tolvari
