#pragma once
// The Search dialog: a link to the search page of the merchant's store, as text or as an
// image with roll-over and on-click pictures.
#include "snippets/image_link_dialog.h"

namespace tolvari {

class frmSearch : public ImageLinkDialog {
    Q_OBJECT
public:
    frmSearch();
};

} // namespace tolvari
