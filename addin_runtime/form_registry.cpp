#include "addin_runtime/form_registry.h"

#include "platform/errors.h"
#include "platform/ui/window_placement.h"

#include <QAbstractButton>
#include <QPointer>

#include <algorithm>
#include <map>
#include <vector>

namespace tolvari {

namespace {

constexpr const char* kNoSuchForm = "The add-in has no form named ";

struct FormSlot {
    FormFactory factory;
    QPointer<AddinForm> instance;
};

std::map<std::string, FormSlot>& formSlots()
{
    static std::map<std::string, FormSlot> table;
    return table;
}

// Unloaded instances whose deferred deletion has not run yet: they are still the module's
// objects.
std::vector<QPointer<AddinForm>>& dyingForms()
{
    static std::vector<QPointer<AddinForm>> dying;
    return dying;
}

void forgetDestroyedForms()
{
    auto& dying = dyingForms();
    dying.erase(std::remove(dying.begin(), dying.end(), nullptr), dying.end());
}

} // namespace

AddinForm::AddinForm(const char* formName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::fromUtf8(formName));
}

void AddinForm::showEvent(QShowEvent* event)
{
    namePictureButtons(*this);
    QDialog::showEvent(event);
}

void namePictureButtons(QWidget& form)
{
    for (auto* button : form.findChildren<QAbstractButton*>())
        if (button->text().isEmpty() && !button->toolTip().isEmpty())
            button->setAccessibleName(button->toolTip());
}

bool registerForm(const std::string& formName, FormFactory factory)
{
    formSlots()[formName].factory = std::move(factory);
    return true;
}

AddinForm& form(const std::string& formName)
{
    auto found = formSlots().find(formName);
    if (found == formSlots().end())
        throw fp::Error(kNoSuchForm + formName);
    auto& slot = found->second;
    if (!slot.instance) {
        slot.instance = slot.factory();
        slot.instance->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    return *slot.instance;
}

AddinForm* existingForm(const std::string& formName)
{
    auto found = formSlots().find(formName);
    return found == formSlots().end() ? nullptr : found->second.instance.data();
}

void unloadForm(const std::string& formName)
{
    auto found = formSlots().find(formName);
    if (found == formSlots().end() || !found->second.instance)
        return;
    // A form often unloads itself from its own click handler, so it is destroyed once that
    // handler has returned; the next form() call already makes a new instance.
    AddinForm* dying = found->second.instance.data();
    found->second.instance.clear();
    forgetDestroyedForms();
    dyingForms().push_back(dying);
    dying->hide();
    dying->deleteLater();
}

void destroyAllForms()
{
    for (auto& [name, slot] : formSlots())
        delete slot.instance.data();
    for (auto& dying : dyingForms())
        delete dying.data();
    dyingForms().clear();
}

bool anyFormExists()
{
    for (const auto& [name, slot] : formSlots())
        if (slot.instance)
            return true;
    forgetDestroyedForms();
    return !dyingForms().empty();
}

void loadAndShow(const std::string& formName)
{
    auto& dialog = form(formName);
    dialog.Form_Load();
    // Over the window it belongs to; one already open stays where the author put it.
    if (!dialog.isVisible())
        fp::ui::centreOnHostWindow(dialog);
    dialog.show();
    dialog.raise();
}

} // namespace tolvari
