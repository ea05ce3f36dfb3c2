#pragma once
// The add-in class: connected by the host, it builds the menu and the toolbar and routes
// their clicks and the host's new-web event to the commands.
#include "platform/com.h"
#include "platform/objectmodel.h"

#include <functional>
#include <memory>

namespace tolvari {

// The host's application with its events connected: assigning an application connects its
// new-web event to the handler, resetting disconnects it.
class ConnectedApplication {
public:
    void assign(std::shared_ptr<fp::Application> app,
                std::function<void(std::shared_ptr<fp::Web>)> onWebNew);
    void reset();
    fp::Application& operator*() const { return *app_; }
    explicit operator bool() const { return app_ != nullptr; }

private:
    std::shared_ptr<fp::Application> app_;
    fp::Connection onWebNew_;
};

// A command-bar button whose click event is connected to a handler.
class CommandObject {
public:
    using Handler = std::function<void(std::shared_ptr<fp::CommandBarButton>, bool&)>;
    // Raises fp::HostError when the control is not a button.
    void bind(const std::shared_ptr<fp::CommandBarControl>& control, Handler handler);

private:
    std::shared_ptr<fp::CommandBarButton> button_;
    fp::Connection click_;
};

class AddInDesigner1 : public fp::RefCounted<fp::IDTExtensibility2> {
public:
    AddInDesigner1();
    ~AddInDesigner1() override;

    // The connection object's events, as the host raises them.
    void OnConnection(std::shared_ptr<fp::Object> application, fp::ConnectMode mode,
                      const fp::AddInInstance& addInInst, fp::Custom& custom) override;
    void OnDisconnection(fp::DisconnectMode mode, fp::Custom& custom) override;
    void OnAddInsUpdate(fp::Custom& custom) override;
    void OnStartupComplete(fp::Custom& custom) override;
    void OnBeginShutdown(fp::Custom& custom) override;

    // How many instances are alive (for DllCanUnloadNow).
    static int liveInstances();

protected:
    bool provides(const fp::Guid& iid) const override;

private:
    using ClickedControl = std::shared_ptr<fp::CommandBarButton>;

    void AddInInstance_OnConnection(std::shared_ptr<fp::Object> Application,
                                    fp::ConnectMode ConnectMode,
                                    const fp::AddInInstance& AddInInst, fp::Custom& custom);
    void AddInInstance_OnDisconnection(fp::DisconnectMode RemoveMode, fp::Custom& custom);
    void AddInInstance_OnStartupComplete(fp::Custom& custom);
    void AddInInstance_OnBeginShutdown(fp::Custom& custom);
    void AddInInstance_OnAddInsUpdate(fp::Custom& custom);

    void NewToolbar();
    void NewToolbarItems();
    bool CheckParamExist();
    void CreateCustomMenu();

    void AddToCart_Click(ClickedControl Ctrl, bool& CancelDefault);
    void ViewCart_Click(ClickedControl Ctrl, bool& CancelDefault);
    void Search_Click(ClickedControl Ctrl, bool& CancelDefault);
    void QuickSearch_Click(ClickedControl Ctrl, bool& CancelDefault);
    void DrivenSearch_Click(ClickedControl Ctrl, bool& CancelDefault);
    void QuickForm_Click(ClickedControl Ctrl, bool& CancelDefault);
    void StoreProps_Click(ClickedControl Ctrl, bool& CancelDefault);
    void SignUp_Click(ClickedControl Ctrl, bool& CancelDefault);
    void LogIn_Click(ClickedControl Ctrl, bool& CancelDefault);
    void Help_Click(ClickedControl Ctrl, bool& CancelDefault);
    void AddToCartT_Click(ClickedControl Ctrl, bool& CancelDefault);
    void ViewCartT_Click(ClickedControl Ctrl, bool& CancelDefault);
    void SearchT_Click(ClickedControl Ctrl, bool& CancelDefault);
    void QuickSearchT_Click(ClickedControl Ctrl, bool& CancelDefault);
    void DrivenSearchT_Click(ClickedControl Ctrl, bool& CancelDefault);
    void QuickFormT_Click(ClickedControl Ctrl, bool& CancelDefault);
    void fpapp_OnWebNew(std::shared_ptr<fp::Web> pWeb);

    // Opens the command's dialog after the open-web check, or frmSetup in its place.
    void ShowDialogCommand(const char* formName);
    void RemoveEarlierControls();
    CommandObject::Handler clickHandler(void (AddInDesigner1::*handler)(ClickedControl, bool&));
    fp::Application& connectedApp() const;

    ConnectedApplication fpapp;
    bool NoWebOpen = false;

    CommandObject AddToCart, ViewCart, Search, QuickSearch, DrivenSearch, QuickForm, StoreProps,
        SignUp, Login, Help;
    CommandObject AddToCartT, ViewCartT, SearchT, DrivenSearchT, QuickSearchT, QuickFormT;
};

} // namespace tolvari
