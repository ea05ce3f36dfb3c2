#pragma once
// The add-in's dialog forms: each exists at most once, is created on first use and lives
// while the module is loaded (a snippet dialog is discarded after a successful insertion).
// Each form's unit registers its factory under its form name with TOLVARI_REGISTER_FORM.
#include <QDialog>

#include <functional>
#include <string>

namespace tolvari {

// Base of every dialog form of the add-in: objectName is the form name.
class AddinForm : public QDialog {
    Q_OBJECT
public:
    explicit AddinForm(const char* formName, QWidget* parent = nullptr);
    // Public initialisation the command handlers call before every showing.
    virtual void Form_Load() {}

protected:
    // Names the controls a screen reader could not name otherwise (namePictureButtons).
    void showEvent(QShowEvent* event) override;
};

// A button that shows only a picture is announced by its tooltip, which says what it does.
void namePictureButtons(QWidget& form);

using FormFactory = std::function<AddinForm*()>;

// Returns true so that it can initialise a static.
bool registerForm(const std::string& formName, FormFactory factory);

// The form's single instance, created on first use; raises fp::Error for a name no form
// registered.
AddinForm& form(const std::string& formName);
// The instance when it exists now, else nullptr.
AddinForm* existingForm(const std::string& formName);
// Hides the instance and destroys it once control returns to the event loop; the next
// form() call creates a new one.
void unloadForm(const std::string& formName);
// Destroys every instance at once, for a host that is ending and runs no event loop again.
void destroyAllForms();
// True while any form instance exists, an unloaded one not yet destroyed included (the
// module must then stay loaded).
bool anyFormExists();

// Calls Form_Load, then shows the form modeless with no owner window, centred on the host's
// main window when it was not shown.
void loadAndShow(const std::string& formName);

} // namespace tolvari

#define TOLVARI_REGISTER_FORM(FormClass)                                                     \
    namespace {                                                                              \
    const bool FormClass##_registered =                                                      \
        ::tolvari::registerForm(#FormClass, [] { return new FormClass(); });                 \
    }
