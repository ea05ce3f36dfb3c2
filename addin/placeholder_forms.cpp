// Dialogs whose real forms are still to come show as an empty form of their name and
// caption; a real form's unit takes its name over by removing its line here.
#include "addin/form_registry.h"

namespace tolvari {

namespace {

class PlaceholderForm : public AddinForm {
public:
    PlaceholderForm(const char* formName, const char* caption) : AddinForm(formName)
    {
        setWindowTitle(QString::fromUtf8(caption));
    }
};

bool registerPlaceholder(const char* formName, const char* caption)
{
    return registerForm(formName, [=] { return new PlaceholderForm(formName, caption); });
}

const bool placeholdersRegistered = registerPlaceholder("frmSearch", "Tolvari Search") &&
                                    registerPlaceholder("frmQuickSearch", "Tolvari Quick Search") &&
                                    registerPlaceholder("frmDrivenSearch", "Tolvari Driven Search") &&
                                    registerPlaceholder("frmQuickForm", "Tolvari Quick Form");

} // namespace

} // namespace tolvari
