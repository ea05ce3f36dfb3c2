/*
 * Opens addresses through the link control of one hidden form, which the form registry creates on
 * first use.
 */
#include "addin_runtime/frmTemp.h"

namespace tolvari {

namespace {
constexpr const char* kFormName = "frmTemp";
constexpr const char* kCaption = "Form1";
} // namespace

frmTemp::frmTemp() : AddinForm(kFormName)
{
    setWindowTitle(QString::fromUtf8(kCaption));
}

frmTemp& TempForm()
{
    // The cast holds because the factory registered under this name makes a frmTemp; kFormName
    // must match the class name the macro registers.
    return static_cast<frmTemp&>(form(kFormName));
}

void OpenAddress(const std::string& address)
{
    auto& links = TempForm();
    links.Link1.setLinkAddress(address);
    links.Link1.DoClick();
}

TOLVARI_REGISTER_FORM(frmTemp)

} // namespace tolvari
