#pragma once
// The host's command-bar model: bars holding buttons and popups (whose own bar holds more
// controls). The main window renders it and re-renders it whenever it changes.
#include "platform/objectmodel.h"

#include <memory>
#include <string>
#include <vector>

namespace fphost {

inline constexpr const char* kMenuBarName = "Menu Bar";
inline constexpr const char* kFileMenu = "&File";
inline constexpr const char* kEditMenu = "&Edit";
inline constexpr const char* kViewMenu = "&View";
inline constexpr const char* kToolsMenu = "&Tools";
inline constexpr const char* kHelpMenu = "&Help";

class HostButton;

// Tells the views that something in the model changed. A button's check mark, which follows
// the page, is told on its own so that a view can update just that control.
class ModelNotifier {
public:
    fp::Signal<> changed;
    fp::Signal<const HostButton&> checkChanged;
    void notify() { changed.raise(); }
};

class HostControls;

// Removes a control from the controls that hold it.
void removeControl(const std::weak_ptr<HostControls>& from, const fp::CommandBarControl* control);

// Properties every control shares.
template <typename Interface>
class ControlBase : public Interface {
public:
    ControlBase(std::shared_ptr<ModelNotifier> notifier, int id, bool temporary)
        : notifier_(std::move(notifier)), id_(id), temporary_(temporary)
    {
    }
    int Id() const override { return id_; }
    bool Temporary() const override { return temporary_; }
    std::string Caption() const override { return caption_; }
    void setCaption(const std::string& v) override { change(caption_, v); }
    std::string TooltipText() const override { return tooltip_; }
    void setTooltipText(const std::string& v) override { change(tooltip_, v); }
    std::string Tag() const override { return tag_; }
    void setTag(const std::string& v) override { change(tag_, v); }
    bool BeginGroup() const override { return beginGroup_; }
    void setBeginGroup(bool v) override { change(beginGroup_, v); }
    std::string OnAction() const override { return onAction_; }
    void setOnAction(const std::string& v) override { change(onAction_, v); }
    void Delete() override { removeControl(parent_, this); }
    void attachTo(std::weak_ptr<HostControls> parent) { parent_ = std::move(parent); }

protected:
    template <typename T>
    void change(T& field, const T& value)
    {
        field = value;
        notifier_->notify();
    }
    const std::shared_ptr<ModelNotifier>& notifier() const { return notifier_; }

private:
    std::shared_ptr<ModelNotifier> notifier_;
    std::weak_ptr<HostControls> parent_;
    int id_;
    bool temporary_;
    std::string caption_;
    std::string tooltip_;
    std::string tag_;
    bool beginGroup_ = false;
    std::string onAction_;
};

class HostButton final : public ControlBase<fp::CommandBarButton>,
                         public std::enable_shared_from_this<HostButton> {
public:
    using ControlBase::ControlBase;
    fp::ControlType Type() const override { return fp::ControlType::Button; }
    fp::ButtonStyle Style() const override { return style_; }
    void setStyle(fp::ButtonStyle v) override { change(style_, v); }
    std::shared_ptr<fp::Picture> picture() const override { return picture_; }
    void setPicture(std::shared_ptr<fp::Picture> v) override { change(picture_, v); }
    fp::Connection connectClick(ClickHandler handler) override;
    // Raises Click to every connected sink, as a user's click does.
    void click();

    // A checkable button shows a check mark while it is checked. Checkable buttons of one bar
    // that name the same exclusive group are checked one at a time (the host's own views).
    bool checkable() const { return checkable_; }
    void setCheckable(bool v) { change(checkable_, v); }
    bool checked() const { return checked_; }
    void setChecked(bool v);
    const std::string& exclusiveGroup() const { return exclusiveGroup_; }
    void setExclusiveGroup(const std::string& v) { change(exclusiveGroup_, v); }

private:
    fp::ButtonStyle style_ = fp::ButtonStyle::Automatic;
    bool checkable_ = false;
    bool checked_ = false;
    std::string exclusiveGroup_;
    std::shared_ptr<fp::Picture> picture_;
    fp::Signal<std::shared_ptr<fp::CommandBarButton>, bool&> clicked_;
};

class HostBar;

class HostPopup final : public ControlBase<fp::CommandBarPopup> {
public:
    HostPopup(std::shared_ptr<ModelNotifier> notifier, int id, bool temporary);
    fp::ControlType Type() const override { return fp::ControlType::Popup; }
    std::shared_ptr<fp::CommandBar> CommandBar() const override;
    std::shared_ptr<HostBar> bar() const { return bar_; }

private:
    std::shared_ptr<HostBar> bar_;
};

class HostControls final : public fp::CommandBarControls,
                           public std::enable_shared_from_this<HostControls> {
public:
    explicit HostControls(std::shared_ptr<ModelNotifier> notifier) : notifier_(std::move(notifier)) {}
    std::size_t Count() const override { return controls_.size(); }
    std::shared_ptr<fp::CommandBarControl> Item(std::size_t index) const override;
    std::shared_ptr<fp::CommandBarControl> Add(fp::ControlType type, std::optional<int> id = {},
                                               std::optional<std::string> parameter = {},
                                               std::optional<std::size_t> before = {},
                                               std::optional<bool> temporary = {}) override;
    const std::vector<std::shared_ptr<fp::CommandBarControl>>& all() const { return controls_; }
    void remove(const fp::CommandBarControl* control);
    // Controls added later without a position go before this one (the menu bar's Help).
    void keepLast(const fp::CommandBarControl* control) { keptLast_ = control; }

private:
    std::vector<std::shared_ptr<fp::CommandBarControl>>::iterator appendPosition();

    std::shared_ptr<ModelNotifier> notifier_;
    std::vector<std::shared_ptr<fp::CommandBarControl>> controls_;
    const fp::CommandBarControl* keptLast_ = nullptr;
};

// The bars of the host, shared with each bar so that it can remove itself.
struct BarList {
    std::vector<std::shared_ptr<HostBar>> bars;
};

class HostBar final : public fp::CommandBar {
public:
    // A bar with no list is a popup's own bar; the menu bar is the one with menuBar true.
    HostBar(std::shared_ptr<ModelNotifier> notifier, std::string name, bool menuBar, bool temporary,
            std::weak_ptr<BarList> list = {});
    std::string Name() const override { return name_; }
    bool Visible() const override { return visible_; }
    void setVisible(bool visible) override;
    bool Temporary() const override { return temporary_; }
    std::shared_ptr<fp::CommandBarControls> Controls() const override { return controls_; }
    std::shared_ptr<HostControls> controls() const { return controls_; }
    bool isMenuBar() const { return menuBar_; }
    void Delete() override;

private:
    std::shared_ptr<ModelNotifier> notifier_;
    std::weak_ptr<BarList> list_;
    std::string name_;
    bool menuBar_;
    bool temporary_;
    bool visible_;
    std::shared_ptr<HostControls> controls_;
};

class HostCommandBars final : public fp::CommandBars {
public:
    // The active menu bar already holds the host's own File, Edit, View and Help menus.
    HostCommandBars();
    std::shared_ptr<fp::CommandBar> ActiveMenuBar() const override { return menuBar_; }
    std::shared_ptr<fp::CommandBar> Add(std::optional<std::string> name = {},
                                        std::optional<fp::BarPosition> position = {},
                                        std::optional<bool> menuBar = {},
                                        std::optional<bool> temporary = {}) override;
    std::shared_ptr<fp::CommandBar> Item(const std::string& name) const override;
    std::vector<std::shared_ptr<fp::CommandBar>> Items() const override;

    std::shared_ptr<HostBar> menuBar() const { return menuBar_; }
    std::vector<std::shared_ptr<HostBar>> bars() const { return list_->bars; }
    // The popup of the menu bar with that caption (one of the host's own menus).
    std::shared_ptr<HostPopup> hostMenu(const std::string& caption) const;
    const std::shared_ptr<ModelNotifier>& notifier() const { return notifier_; }

private:
    std::shared_ptr<ModelNotifier> notifier_;
    std::shared_ptr<BarList> list_;
    std::shared_ptr<HostBar> menuBar_;
};

// The control reached from `bar` by following captions; nullptr when there is none.
std::shared_ptr<fp::CommandBarControl> findControl(const HostBar& bar,
                                                   const std::vector<std::string>& captions);

} // namespace fphost
