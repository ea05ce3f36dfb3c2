/*
 * Connects the add-in to the host, builds its menu and toolbar from the rows of kCommands, and
 * carries out their clicks. Connection stores the application first, since the building steps
 * reach it through connectedApp(), which raises an error while nothing is assigned. A click runs
 * from the bound CommandObject through RunReportingErrors to Dispatch, which picks a dialog, an
 * address to open or the help page. Dialog commands and the host's two web events share
 * CheckParamExist and the NoWebOpen flag read after it. Which controls were built is kept per
 * module rather than per instance, so that a later connection can remove them.
 */
#include "addin/AddInDesigner1.h"

#include "addin/version_number.h"
#include "addin_runtime/addin_state.h"
#include "addin_runtime/form_registry.h"
#include "addin_runtime/frmTemp.h"
#include "addin_runtime/merchant_id_change.h"
#include "addin_runtime/messages.h"
#include "addin_runtime/store_service.h"
#include "platform/errors.h"
#include "platform/install.h"
#include "platform/picture.h"
#include "platform/services.h"
#include "snippets/merchant_id_carry.h"
#include "snippets/web_store_check.h"
#include "store/open_web_check.h"
#include "store/properties_file.h"
#include "store/store_settings.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <atomic>

namespace tolvari {

namespace {

constexpr const char* kNotAHostApplication = "The object given on connection is not the host application.";
constexpr const char* kNotAButton = "The command bar control is not a button.";
constexpr const char* kNotAPopup = "The command bar control is not a popup.";
constexpr const char* kHelpPage = "\\help\\GettingStarted.htm";


std::atomic<int> instanceCount{0};

// The menu and toolbar this module built at its last connection, so that a later connection
// replaces them instead of adding a second menu beside a dead one.
struct BuiltControls {
    // Weak pointers, so this record does not keep a control alive: once its last owner lets go,
    // lock() gives null and there is nothing left to delete.
    std::weak_ptr<fp::CommandBarControl> menu;
    std::weak_ptr<fp::CommandBar> toolbar;
};

BuiltControls& builtControls()
{
    // A function static outlives any one AddInDesigner1, so a new instance still finds what an
    // earlier one built.
    static BuiltControls built;
    return built;
}

// Compares by identity, not by caption or tag: another control that looks the same does not count
// as a match.
bool holds(const fp::CommandBarControls& controls, const fp::CommandBarControl* control)
{
    for (std::size_t i = 0; i < controls.Count(); ++i)
        if (controls.Item(i).get() == control)
            return true;
    return false;
}

// The user's regional date and time, with seconds, as the host's menu tags carry them.
std::string regionalNow()
{
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        fp::clock().now().time_since_epoch());
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(now.count());
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Takes the zone marker out together with the spaces before it: "HH:mm:ss t" becomes
    // "HH:mm:ss". A marker at the front would leave a leading space, which trimmed() removes
    // below.
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+"))); // no time zone
    return (locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(when.time(), timeFormat.trimmed()))
        .toStdString();
}

std::shared_ptr<fp::CommandBarButton> asButton(const std::shared_ptr<fp::CommandBarControl>& control)
{
    // The cast also gives null for a null control, so that case raises the same error.
    auto button = std::dynamic_pointer_cast<fp::CommandBarButton>(control);
    if (!button)
        throw fp::HostError(kNotAButton);
    return button;
}

} // namespace

// ---- ConnectedApplication, CommandObject ----------------------------------------------

void ConnectedApplication::assign(std::shared_ptr<fp::Application> app,
                                  std::function<void(std::shared_ptr<fp::Web>)> onWebNew,
                                  WebCheckHandler onWebCheck)
{
    // Drops the earlier events before connecting new ones, so a second assign does not leave both
    // sets of handlers attached.
    reset();
    onWebNew_ = app->connectOnWebNew(std::move(onWebNew));
    onWebCheck_ = app->connectOnWebCheck(std::move(onWebCheck));
    // Set last: app is still needed for the two connects above, and the bool test turns true only
    // once both events are connected.
    app_ = std::move(app);
}

void ConnectedApplication::reset()
{
    onWebNew_.reset();
    onWebCheck_.reset();
    app_.reset();
}

void CommandObject::bind(const std::shared_ptr<fp::CommandBarControl>& control, Handler handler)
{
    // Raises before either member is touched, so a failed bind leaves an earlier binding as it
    // was.
    auto button = asButton(control);
    click_ = button->connectClick(std::move(handler));
    button_ = std::move(button);
}

// ---- The instance and its connection events -------------------------------------------

AddInDesigner1::AddInDesigner1()
{
    ++instanceCount;
}

AddInDesigner1::~AddInDesigner1()
{
    // True only when a connection was made and OnDisconnection did not follow; otherwise the host
    // application was already cleared there.
    if (fpapp)
        setHostApplication(nullptr);
    --instanceCount;
}

int AddInDesigner1::liveInstances()
{
    return instanceCount;
}

bool AddInDesigner1::provides(const fp::Guid& iid) const
{
    return iid == fp::IID_IDTExtensibility2;
}

void AddInDesigner1::OnConnection(std::shared_ptr<fp::Object> Application, fp::ConnectMode,
                                  const fp::AddInInstance&, fp::Custom&)
{
    // A null pointer and an object of another type both end in the error below, before any state
    // has changed.
    auto app = std::dynamic_pointer_cast<fp::Application>(Application);
    if (!app)
        throw fp::HostError(kNotAHostApplication);
    // Both handlers hold a bare this, so they must not outlive the instance; OnDisconnection
    // resets fpapp to drop them. The wrapper takes in errors raised by the event methods.
    fpapp.assign(
        app, [this](std::shared_ptr<fp::Web> pWeb) { RunReportingErrors([&] { fpapp_OnWebNew(pWeb); }); },
        [this](std::shared_ptr<fp::Web> pWeb, std::shared_ptr<fp::Report> pReport) {
            RunReportingErrors([&] { fpapp_OnWebCheck(pWeb, pReport); });
        });
    setHostApplication(app);
    prepareWorkingFolder();
    SetMerchantIdChangeHandler(CarryMerchantId);
    // Has to come before CreateCustomMenu, which overwrites the record of the earlier menu and
    // would leave that menu with no way to find it.
    RemoveEarlierControls();
    CreateCustomMenu();
}

// A working folder that cannot be prepared does not keep the add-in from loading: the first
// command that needs it meets the same fault and reports it as that command's failure.
void AddInDesigner1::prepareWorkingFolder()
{
    try {
        store::prepareWorkingFolder();
    } catch (const fp::Error&) {
    }
}

void AddInDesigner1::OnDisconnection(fp::DisconnectMode RemoveMode, fp::Custom&)
{
    // Events are disconnected first, so no web event arrives while the shared state is being
    // cleared. From here on connectedApp() raises kNotConnected.
    fpapp.reset();
    setHostApplication(nullptr);
    SetMerchantIdChangeHandler({});
    // The dialogs live while the module is loaded; a closing host would otherwise end with
    // them still open and never unload the module.
    if (RemoveMode == fp::DisconnectMode::HostShutdown)
        destroyAllForms();
}

fp::Application& AddInDesigner1::connectedApp() const
{
    if (!fpapp)
        throw fp::HostError(kNotConnected);
    return *fpapp;
}

// ---- Menu and toolbar -----------------------------------------------------------------

void AddInDesigner1::RemoveEarlierControls()
{
    auto& built = builtControls();
    auto bars = connectedApp().CommandBars();
    if (auto menu = built.menu.lock()) {
        // Delete is called only on a menu that still sits on one of this application's bars; one
        // that is merely kept alive elsewhere is left alone. The loop stops right after Delete, as
        // the bars have changed by then.
        for (const auto& bar : bars->Items())
            if (holds(*bar->Controls(), menu.get())) {
                menu->Delete();
                break;
            }
    }
    if (auto toolbar = built.toolbar.lock()) {
        for (const auto& bar : bars->Items())
            if (bar == toolbar) {
                toolbar->Delete();
                break;
            }
    }
    // Forgets both, whether or not they were found, so the record holds only what the coming build
    // adds.
    built = {};
}

void AddInDesigner1::bindCommand(std::size_t row, const std::shared_ptr<fp::CommandBarControl>& control)
{
    // The row is captured by value and looked up in kCommands at click time, so control, command
    // object and action stay tied by one index.
    commandObjects[row].bind(control, [this, row](std::shared_ptr<fp::CommandBarButton>, bool&) {
        RunReportingErrors([&] { Dispatch(kCommands[row]); });
    });
}

void AddInDesigner1::CreateCustomMenu()
{
    auto& app = connectedApp();
    auto menuBar = app.CommandBars()->ActiveMenuBar();
    auto control = menuBar->Controls()->Add(fp::ControlType::Popup, {}, {}, {}, true);
    auto popup = std::dynamic_pointer_cast<fp::CommandBarPopup>(control);
    if (!popup)
        throw fp::HostError(kNotAPopup);
    // Recorded before any item is added: if a later step fails, the next connection can still find
    // and remove the half-built menu.
    builtControls().menu = popup;
    popup->setCaption(kMenuCaption);

    auto itemControls = popup->CommandBar()->Controls();
    int itemNumber = 0;
    // Runs over the whole table and skips toolbar rows, rather than counting menu items, because
    // row also indexes commandObjects.
    for (std::size_t row = 0; row < kCommands.size(); ++row) {
        const auto& command = kCommands[row];
        if (command.place != CommandBarPlace::Menu)
            continue;
        auto item = asButton(itemControls->Add(fp::ControlType::Button, kMenuItemId));
        item->setCaption(command.caption);
        item->setTooltipText(command.tooltip);
        item->setStyle(fp::ButtonStyle::Caption);
        if (command.beginGroup)
            item->setBeginGroup(true);
        // The number goes up before use and only for menu rows, so "&Add To Cart" ends in " 1" and
        // "&Help", the tenth menu row, in " 10".
        item->setTag(regionalNow() + " " + std::to_string(++itemNumber));
        bindCommand(row, item);
    }

    // Compares the leading number of the version text, so a host whose number is exactly 5.0 gets
    // the toolbar and one at 4.0 does not.
    if (LeadingNumber(app.Version()) >= kToolbarHostVersion) {
        NewToolbar();
        NewToolbarItems();
    }
}

void AddInDesigner1::NewToolbar()
{
    auto bar = connectedApp().CommandBars()->Add(kToolbarName, {}, {}, true);
    // Recorded at once, so that a failure while the buttons are added still leaves the bar
    // removable at the next connection.
    builtControls().toolbar = bar;
    bar->setVisible(true);
}

void AddInDesigner1::NewToolbarItems()
{
    // Finds the bar by name, so NewToolbar must have run first.
    auto bar = connectedApp().CommandBars()->Item(kToolbarName);

    // Every picture is loaded before the first button is added: a missing one leaves the bar empty.
    std::array<std::shared_ptr<fp::Picture>, kCommands.size()> pictures;
    const std::string installFolder = InstallFolder();
    for (std::size_t row = 0; row < kCommands.size(); ++row)
        if (kCommands[row].place == CommandBarPlace::Toolbar)
            pictures[row] = fp::LoadPicture(fp::installPath(installFolder, kCommands[row].picture));

    auto controls = bar->Controls();
    for (std::size_t row = 0; row < kCommands.size(); ++row) {
        const auto& command = kCommands[row];
        if (command.place != CommandBarPlace::Toolbar)
            continue;
        auto button = asButton(controls->Add(fp::ControlType::Button, {}, {}, {}, true));
        button->setCaption(command.caption);
        button->setPicture(pictures[row]);
        if (command.onAction)
            button->setOnAction(command.onAction);
        bindCommand(row, button);
    }
}

bool AddInDesigner1::CheckParamExist()
{
    // ShowDialogCommand and fpapp_OnWebCheck read NoWebOpen straight after this call, so they must
    // make it first or they would act on an earlier web's answer.
    return store::CheckParamExist(connectedApp(), NoWebOpen);
}

// ---- Commands -------------------------------------------------------------------------

void AddInDesigner1::Dispatch(const CommandRow& command)
{
    switch (command.action) {
    case CommandAction::ShowDialog:
        ShowDialogCommand(command.form);
        return;
    case CommandAction::SignUp:
        SignUp_Click();
        return;
    case CommandAction::LogIn:
        LogIn_Click();
        return;
    case CommandAction::Help:
        Help_Click();
        return;
    }
}

void AddInDesigner1::ShowDialogCommand(const char* formName)
{
    // Three outcomes: settings found, the asked dialog opens; a web is open without them, frmSetup
    // opens; no web is open, no dialog is opened here. For "&Store Properties" the first two show
    // the same form.
    if (CheckParamExist())
        loadAndShow(formName);
    else if (!NoWebOpen)
        loadAndShow(kSetupForm);
}

void AddInDesigner1::SignUp_Click()
{
    OpenAddress(SignUpAddress(StoreBase(), ReferralValue()));
}

void AddInDesigner1::LogIn_Click()
{
    auto web = connectedApp().ActiveWeb();
    // The installation's configuration, read before the trap: a fault in it is not "no web open".
    const std::string base = StoreBase();
    auto& state = addinState();
    try {
        // Thrown into the handler below, so a missing web and a failed read end in the same
        // message.
        if (!web)
            throw NoWebOpenError();
        const std::string section = web->Url();
        const std::string merchantId = store::ReadMerchantId(section, store::MerchantIdReading::AsStored);
        // Kept in the shared state before the address is opened, so it stays set even when opening
        // fails.
        state.Password = store::ReadPasswordOrUnsaved(section);
        OpenAddress(AdminAddress(base, merchantId, state.Password));
    } catch (const std::exception&) {
        // The error ends here and is not passed on, so the wrapper around the click does not
        // report it a second time.
        ShowStop(kNoWebMessage, kErrorTitle);
    }
}

void AddInDesigner1::Help_Click()
{
    OpenAddress(HelpPath(kHelpPage));
}

void AddInDesigner1::fpapp_OnWebNew(std::shared_ptr<fp::Web>)
{
    CheckParamExist();
    // LogIn_Click fills this from the active web; clearing it keeps one web's password from being
    // carried into the next.
    addinState().Password.clear();
}

// The web's store settings are loaded from its properties file first, as every store command
// loads them: the rows hold the snippets against the values the dialogs would build with.
void AddInDesigner1::fpapp_OnWebCheck(std::shared_ptr<fp::Web> pWeb, std::shared_ptr<fp::Report> pReport)
{
    // The result is ignored on purpose of the flag: a web that is open but has no stored settings
    // still gets its rows.
    CheckParamExist();
    if (!NoWebOpen)
        AddStoreRows(pWeb, *pReport);
}

} // namespace tolvari
