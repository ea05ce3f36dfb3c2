/*
 * Builds and edits the tree of bars, buttons and popups that add-ins and views share. A bar owns
 * its collection of controls, and a popup owns a further bar, so menus nest; the links back up are
 * weak and let a control or bar remove itself. Structural edits are made first and then announced
 * through the one notifier that the whole tree shares. Requests that cannot be met throw before
 * anything is changed.
 */
#include "host/addins/command_bars.h"

#include "platform/errors.h"

#include <algorithm>

namespace fphost {

namespace {

constexpr int kCustomControlId = 1;
constexpr const char* kCustomBarPrefix = "Custom ";

} // namespace

void removeControl(const std::weak_ptr<HostControls>& from, const fp::CommandBarControl* control)
{
    // When called from a control's Delete, `from` is a member of that control, and removal may
    // destroy it. The local pointer keeps the collection alive, and `from` must not be read after
    // the removal.
    auto controls = from.lock();
    if (!controls)
        throw fp::HostError("The control is not on a bar.");
    controls->remove(control);
}

fp::Connection HostButton::connectClick(ClickHandler handler)
{
    return clicked_.connect(std::move(handler));
}

void HostButton::click()
{
    bool cancelDefault = false;
    // Sinks receive an owning pointer to the button, so the button must itself be held by a
    // shared_ptr, as HostControls::Add creates it.
    clicked_.raise(shared_from_this(), cancelDefault);
}

void HostButton::setChecked(bool v)
{
    // The views follow the page often; an unchanged mark renders nothing again.
    if (checked_ == v)
        return;
    checked_ = v;
    notifier()->checkChanged.raise(*this);
}

// The inner bar gets the same notifier, so changes inside the popup reach the same views. It gets
// no bar list, which is how Delete recognises a popup's bar.
HostPopup::HostPopup(std::shared_ptr<ModelNotifier> notifier, int id, bool temporary)
    : ControlBase(notifier, id, temporary),
      bar_(std::make_shared<HostBar>(notifier, "", false, temporary))
{
}

std::shared_ptr<fp::CommandBar> HostPopup::CommandBar() const
{
    return bar_;
}

std::shared_ptr<fp::CommandBarControl> HostControls::Item(std::size_t index) const
{
    if (index >= controls_.size())
        throw fp::HostError("There is no control at position " + std::to_string(index) + ".");
    return controls_[index];
}

std::shared_ptr<fp::CommandBarControl> HostControls::Add(fp::ControlType type, std::optional<int> id,
                                                         std::optional<std::string>,
                                                         std::optional<std::size_t> before,
                                                         std::optional<bool> temporary)
{
    // A position equal to the count is allowed and means the very end, even behind the control
    // kept last. With 5 controls, 5 is accepted and 6 is refused.
    if (before && *before > controls_.size())
        throw fp::HostError("There is no control at position " + std::to_string(*before) + ".");
    const int controlId = id.value_or(kCustomControlId);
    const bool isTemporary = temporary.value_or(false);
    std::shared_ptr<fp::CommandBarControl> control;
    switch (type) {
    case fp::ControlType::Button: {
        auto button = std::make_shared<HostButton>(notifier_, controlId, isTemporary);
        // Without this link the button's Delete would find no collection. It is weak because the
        // collection already owns the button, and two owning links would keep both alive.
        button->attachTo(weak_from_this());
        control = button;
        break;
    }
    case fp::ControlType::Popup: {
        auto popup = std::make_shared<HostPopup>(notifier_, controlId, isTemporary);
        popup->attachTo(weak_from_this());
        control = popup;
        break;
    }
    default:
        throw fp::HostError("Control type " + std::to_string(static_cast<int>(type)) +
                            " is not supported.");
    }
    controls_.insert(before ? controls_.begin() + static_cast<std::ptrdiff_t>(*before) : appendPosition(), control);
    notifier_->notify();
    return control;
}

std::vector<std::shared_ptr<fp::CommandBarControl>>::iterator HostControls::appendPosition()
{
    // The result is the kept control's position, or the end when none is set, since no stored
    // pointer is null. With Help at index 4 of 5, a new menu takes index 4 and Help moves to 5.
    return std::find_if(controls_.begin(), controls_.end(), [this](auto& c) { return c.get() == keptLast_; });
}

void HostControls::remove(const fp::CommandBarControl* control)
{
    auto found = std::find_if(controls_.begin(), controls_.end(), [&](auto& c) { return c.get() == control; });
    if (found == controls_.end())
        throw fp::HostError("The control is not on a bar.");
    // The mark is a raw pointer. Left in place, it could match a later control created at the same
    // address.
    if (control == keptLast_)
        keptLast_ = nullptr;
    controls_.erase(found);
    notifier_->notify();
}

// Only the menu bar starts visible; other bars stay hidden until setVisible(true).
HostBar::HostBar(std::shared_ptr<ModelNotifier> notifier, std::string name, bool menuBar, bool temporary,
                 std::weak_ptr<BarList> list)
    : notifier_(notifier), list_(std::move(list)), name_(std::move(name)), menuBar_(menuBar), temporary_(temporary),
      visible_(menuBar), controls_(std::make_shared<HostControls>(notifier))
{
}

void HostBar::setVisible(bool visible)
{
    visible_ = visible;
    notifier_->notify();
}

void HostBar::Delete()
{
    // Tested first because the menu bar is in the list too and would otherwise be erased like any
    // other bar.
    if (menuBar_)
        throw fp::HostError("The host's menu bar cannot be deleted.");
    auto list = list_.lock();
    if (!list)
        throw fp::HostError("The bar of a popup goes with its popup.");
    // A bar held by a caller after its deletion still reaches the list but is no longer in it, so
    // a second Delete ends here.
    auto found = std::find_if(list->bars.begin(), list->bars.end(), [&](auto& b) { return b.get() == this; });
    if (found == list->bars.end())
        throw fp::HostError("The bar \"" + name_ + "\" is already deleted.");
    list->bars.erase(found);
    notifier_->notify();
}

// The menu bar is built from the notifier and the list, so those two members must stay declared
// before it.
HostCommandBars::HostCommandBars()
    : notifier_(std::make_shared<ModelNotifier>()), list_(std::make_shared<BarList>()),
      menuBar_(std::make_shared<HostBar>(notifier_, kMenuBarName, true, false, list_))
{
    // Being in the list lets Item find the menu bar by name and keeps other bars from taking that
    // name.
    list_->bars.push_back(menuBar_);
    for (const char* caption : {kFileMenu, kEditMenu, kViewMenu, kToolsMenu, kHelpMenu})
        menuBar_->controls()->Add(fp::ControlType::Popup)->setCaption(caption);
    // By the desktop's convention Help is the last menu: add-ins' menus go before it.
    menuBar_->controls()->keepLast(hostMenu(kHelpMenu).get());
}

std::shared_ptr<fp::CommandBar> HostCommandBars::Add(std::optional<std::string> name,
                                                     std::optional<fp::BarPosition>,
                                                     std::optional<bool> menuBar,
                                                     std::optional<bool> temporary)
{
    std::string barName = name.value_or("");
    // An empty name counts as no name. The lowest free number is used: with "Custom 1" taken the
    // bar becomes "Custom 2", and a deleted bar's number can come back.
    for (int n = 1; barName.empty(); ++n) {
        const std::string candidate = kCustomBarPrefix + std::to_string(n);
        if (std::none_of(list_->bars.begin(), list_->bars.end(), [&](auto& b) { return b->Name() == candidate; }))
            barName = candidate;
    }
    if (std::any_of(list_->bars.begin(), list_->bars.end(), [&](auto& b) { return b->Name() == barName; }))
        throw fp::HostError("A command bar named \"" + barName + "\" already exists.");
    if (menuBar.value_or(false))
        throw fp::HostError("Only the host's own menu bar can be a menu bar.");
    auto bar = std::make_shared<HostBar>(notifier_, barName, false, temporary.value_or(false), list_);
    list_->bars.push_back(bar);
    notifier_->notify();
    return bar;
}

std::shared_ptr<fp::CommandBar> HostCommandBars::Item(const std::string& name) const
{
    for (auto& bar : list_->bars)
        if (bar->Name() == name)
            return bar;
    throw fp::HostError("There is no command bar named \"" + name + "\".");
}

std::vector<std::shared_ptr<fp::CommandBar>> HostCommandBars::Items() const
{
    // The result is a copy, so a caller can delete bars while going through it.
    return {list_->bars.begin(), list_->bars.end()};
}

// The caption is compared exactly, ampersand included, so a menu whose caption was changed is no
// longer found under its old one.
std::shared_ptr<HostPopup> HostCommandBars::hostMenu(const std::string& caption) const
{
    for (auto& control : menuBar_->controls()->all())
        if (auto popup = std::dynamic_pointer_cast<HostPopup>(control); popup && popup->Caption() == caption)
            return popup;
    return nullptr;
}

// Searches depth first and takes the first full match. For {"&Shop", "&Cart"} it looks for "&Cart"
// inside the first "&Shop" popup and, failing that, inside a later popup of the same caption. A
// button that matches before the last caption is passed over.
std::shared_ptr<fp::CommandBarControl> findControl(const HostBar& bar,
                                                   const std::vector<std::string>& captions)
{
    // The loop reads captions.front(), which needs at least one caption.
    if (captions.empty())
        return nullptr;
    for (auto& control : bar.controls()->all()) {
        if (control->Caption() != captions.front())
            continue;
        if (captions.size() == 1)
            return control;
        if (auto popup = std::dynamic_pointer_cast<HostPopup>(control))
            if (auto found = findControl(*popup->bar(), {captions.begin() + 1, captions.end()}))
                return found;
    }
    return nullptr;
}

} // namespace fphost
