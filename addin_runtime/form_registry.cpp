#include "addin_runtime/form_registry.h"

#include "platform/errors.h"

#include <QPointer>

#include <map>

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

} // namespace

AddinForm::AddinForm(const char* formName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::fromUtf8(formName));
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
    dying->hide();
    dying->deleteLater();
}

bool anyFormExists()
{
    for (const auto& [name, slot] : formSlots())
        if (slot.instance)
            return true;
    return false;
}

void loadAndShow(const std::string& formName)
{
    auto& dialog = form(formName);
    dialog.Form_Load();
    dialog.show();
    dialog.raise();
}

} // namespace tolvari
