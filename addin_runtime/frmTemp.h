#pragma once
// The hidden form that hosts the non-visual controls: created on first use, never shown.
#include "addin_runtime/controls.h"
#include "addin_runtime/form_registry.h"

#include <string>

namespace tolvari {

class frmTemp : public AddinForm {
    Q_OBJECT
public:
    frmTemp();
    HotLink Link1;
    CommonDialog CD1;
    InternetTransfer Inet1;
};

// The single frmTemp, created on first use.
frmTemp& TempForm();

// Opens a web address in the user's browser, or a local file with its viewer; the address
// is passed on unchanged and the call returns at once.
void OpenAddress(const std::string& address);

} // namespace tolvari
