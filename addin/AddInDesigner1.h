#pragma once
// The add-in class: connected by the host, it builds the menu and the toolbar and routes
// their clicks and the host's new-web event to the commands, and answers the web's check.
#include "addin/command_table.h"
#include "platform/com.h"
#include "platform/objectmodel.h"

#include <array>
#include <functional>
#include <memory>

namespace tolvari {

// The host's application with its events connected: assigning an application connects its
// new-web and web-check events to the handlers, resetting disconnects them.
class ConnectedApplication {
public:
    using WebCheckHandler = std::function<void(std::shared_ptr<fp::Web>, std::shared_ptr<fp::Report>)>;
    void assign(std::shared_ptr<fp::Application> app, std::function<void(std::shared_ptr<fp::Web>)> onWebNew,
                WebCheckHandler onWebCheck);
    void reset();
    fp::Application& operator*() const { return *app_; }
    explicit operator bool() const { return app_ != nullptr; }

private:
    std::shared_ptr<fp::Application> app_;
    fp::Connection onWebNew_;
    fp::Connection onWebCheck_;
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

    // The connection object's events (AddInInstance_OnConnection and its siblings), as the
    // host raises them. Only connection and disconnection do anything.
    void OnConnection(std::shared_ptr<fp::Object> Application, fp::ConnectMode ConnectMode,
                      const fp::AddInInstance& AddInInst, fp::Custom& custom) override;
    void OnDisconnection(fp::DisconnectMode RemoveMode, fp::Custom& custom) override;
    void OnAddInsUpdate(fp::Custom&) override {}
    void OnStartupComplete(fp::Custom&) override {}
    void OnBeginShutdown(fp::Custom&) override {}

    // How many instances are alive (for DllCanUnloadNow).
    static int liveInstances();

protected:
    bool provides(const fp::Guid& iid) const override;

private:
    void CreateCustomMenu();
    void NewToolbar();
    void NewToolbarItems();
    bool CheckParamExist();
    static void prepareWorkingFolder();

    // Binds the command object of kCommands[row] to its control: its clicks go to Dispatch.
    void bindCommand(std::size_t row, const std::shared_ptr<fp::CommandBarControl>& control);
    // What a click on the control of a command row does.
    void Dispatch(const CommandRow& command);
    // Opens the command's dialog after the open-web check, or frmSetup in its place.
    void ShowDialogCommand(const char* formName);
    void SignUp_Click();
    void LogIn_Click();
    void Help_Click();
    void fpapp_OnWebNew(std::shared_ptr<fp::Web> pWeb);
    void fpapp_OnWebCheck(std::shared_ptr<fp::Web> pWeb, std::shared_ptr<fp::Report> pReport);

    void RemoveEarlierControls();
    fp::Application& connectedApp() const;

    ConnectedApplication fpapp;
    bool NoWebOpen = false;
    // AddToCart ... Help, then AddToCartT ... QuickFormT: one per row of kCommands.
    std::array<CommandObject, kCommands.size()> commandObjects;
};

} // namespace tolvari
