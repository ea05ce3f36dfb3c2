// A small add-in for the host's tests: a menu "&Test Add-In" with one button and a tool bar
// "TestBar" with one button; a click on either pastes kPasteText into the active page. Every
// click, every new web and every disconnection is counted in the per-user settings (app
// "FpTestAddin", section "Counts"), so that a test can read what reached the add-in, even
// after the host ended. When the web is checked, each file holding kCheckMarker gets a warning
// row at it, whose fix takes the marker out of the file. A second menu button shows the form frmTestForm, whose controls log
// their events in its label Label1. With the environment variable FP_TESTADDIN_REFUSE set,
// the connection fails (for the host's failure tests); with FP_TESTADDIN_BAR set, the tool
// bar takes that name (so that another add-in finds it taken).
#include "host/testaddin/test_form.h"
#include "platform/com.h"
#include "platform/errors.h"
#include "platform/install.h"
#include "platform/picture.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kProgId = "FpTestAddin.Connect";
// The same identifier is written out again inside kClassKey, and the program name inside kAddinKey
// and kProgIdKey. They have to change together, or the registered class is not the one
// DllGetClassObject answers for.
constexpr const char* kClassId = "{5D1C7E2B-8A43-4F6E-9B12-3C4D5E6F7A81}";
constexpr const char* kFriendlyName = "Test Add-In";
constexpr const char* kDescription = "Add-in used by the host's tests";
constexpr const char* kAddinKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\FrontPage\\Addins\\FpTestAddin.Connect";
constexpr const char* kProgIdKey = "HKEY_CURRENT_USER\\Software\\Classes\\FpTestAddin.Connect";
constexpr const char* kClassKey = "HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{5D1C7E2B-8A43-4F6E-9B12-3C4D5E6F7A81}";

constexpr const char* kMenuCaption = "&Test Add-In";
constexpr const char* kMenuButtonCaption = "&Paste Marker";
constexpr const char* kMenuButtonTooltip = "Pastes the test marker";
constexpr const char* kMenuButtonTag = "fptestaddin-menu";
constexpr const char* kMenuButtonAction = "PasteMarker_Click";
constexpr const char* kFormButtonCaption = "Show &Form";
constexpr const char* kBarName = "TestBar";
constexpr const char* kBarButtonCaption = "Paste";
constexpr const char* kBarButtonTooltip = "Paste the test marker";
constexpr const char* kBarButtonTag = "fptestaddin-bar";
// Begins with a slash because it is appended to the folder of this module.
constexpr const char* kPictureFile = "/fptestaddin.gif";

constexpr const char* kPasteText = "<b>pasted by the test add-in</b>\r\n";
constexpr const char* kPasteFailed = "Paste failed: ";
// Being set is enough, whatever the value. kBarNameVariable differs: an empty value there counts
// as not set.
constexpr const char* kRefuseVariable = "FP_TESTADDIN_REFUSE";
constexpr const char* kRefused = "The test add-in was told to refuse the connection.";
constexpr const char* kBarNameVariable = "FP_TESTADDIN_BAR";

// Searched for as plain bytes, so it is found alike in pages of any encoding that keeps ASCII as
// it is.
constexpr const char* kCheckMarker = "fptestaddin-check-marker";
constexpr const char* kCheckRowText = "The test add-in's marker is in the page.";
constexpr const char* kCheckFixCaption = "Remove the marker";

constexpr const char* kSettingsApp = "FpTestAddin";
constexpr const char* kSettingsSection = "Counts";
constexpr const char* kClicksKey = "Clicks";
constexpr const char* kWebNewKey = "WebNew";
constexpr const char* kLastWebNewKey = "LastWebNew";
constexpr const char* kDisconnectionsKey = "Disconnections";
// The publish events: what they were told, and a setting that makes the add-in cancel a publish.
constexpr const char* kPublishesKey = "Publishes";
// Holds the latest event and the web's address: "before ..." when a publish is about to start,
// then "succeeded ..." or "failed ..." in its place.
constexpr const char* kLastPublishKey = "LastPublish";
// The value 1 cancels; another value, or none, lets the publish go on.
constexpr const char* kCancelPublishKey = "CancelPublish";

// Counts the add-ins, the factories and the server locks, and DllCanUnloadNow answers from it. Its
// address also serves to find this module's own path, since it lies inside the module.
std::atomic<int> liveObjects{0};

std::string barName()
{
    const char* name = std::getenv(kBarNameVariable);
    return name && *name ? name : kBarName;
}

// A missing count reads as 0, so the first call stores 1. The value is kept as text, and std::stoi
// throws when it is not a number.
void increment(const char* key)
{
    fp::Settings settings;
    const int count = std::stoi(settings.GetSetting(kSettingsApp, kSettingsSection, key, "0"));
    settings.SaveSetting(kSettingsApp, kSettingsSection, key, std::to_string(count + 1));
}

// The caption must match whole, with its ampersand. Controls of other kinds fail the cast and are
// passed over; null means that the menu is not there yet.
std::shared_ptr<fp::CommandBarPopup> findPopup(fp::CommandBar& bar, const std::string& caption)
{
    auto controls = bar.Controls();
    for (std::size_t i = 0; i < controls->Count(); ++i)
        if (auto popup = std::dynamic_pointer_cast<fp::CommandBarPopup>(controls->Item(i));
            popup && popup->Caption() == caption)
            return popup;
    return nullptr;
}

// Null when the bar is empty or its first control is not a button.
std::shared_ptr<fp::CommandBarButton> firstButton(fp::CommandBar& bar)
{
    auto controls = bar.Controls();
    return controls->Count() ? std::dynamic_pointer_cast<fp::CommandBarButton>(controls->Item(0)) : nullptr;
}

class TestAddin final : public fp::RefCounted<fp::IDTExtensibility2> {
public:
    TestAddin() { ++liveObjects; }
    ~TestAddin() override
    {
        // The form has no parent to delete it. If its Unload button already did, the QPointer is
        // null and deleting null does nothing.
        delete form_.data();
        --liveObjects;
    }

    // Takes the application, registers the event handlers, then makes or finds the controls and
    // connects their clicks. The connections are kept in members until OnDisconnection.
    void OnConnection(std::shared_ptr<fp::Object> application, fp::ConnectMode, const fp::AddInInstance&,
                      fp::Custom&) override
    {
        // Comes before anything is registered or added, so a refused connection leaves no handler
        // and no control of this add-in behind.
        if (std::getenv(kRefuseVariable))
            throw fp::Error(kRefused);
        app_ = std::dynamic_pointer_cast<fp::Application>(application);
        if (!app_)
            throw fp::HostError("The host gave no application object.");
        webNew_ = app_->connectOnWebNew([](std::shared_ptr<fp::Web> web) {
            increment(kWebNewKey);
            fp::Settings().SaveSetting(kSettingsApp, kSettingsSection, kLastWebNewKey, web->Url());
        });
        // The event is noted before the decision, so a cancelled publish leaves its "before" line
        // as well. cancel is assigned either way, which replaces whatever value it came with.
        beforePublish_ = app_->connectOnBeforeWebPublish([](std::shared_ptr<fp::Web> web, bool& cancel) {
            fp::Settings settings;
            settings.SaveSetting(kSettingsApp, kSettingsSection, kLastPublishKey, "before " + web->Url());
            cancel = settings.GetSetting(kSettingsApp, kSettingsSection, kCancelPublishKey) == "1";
        });
        afterPublish_ = app_->connectOnAfterWebPublish([](std::shared_ptr<fp::Web> web, bool succeeded) {
            increment(kPublishesKey);
            fp::Settings().SaveSetting(kSettingsApp, kSettingsSection, kLastPublishKey,
                                       std::string(succeeded ? "succeeded " : "failed ") + web->Url());
        });
        webCheck_ = app_->connectOnWebCheck([](std::shared_ptr<fp::Web> web, std::shared_ptr<fp::Report> report) {
            addMarkerRows(*web->RootFolder(), *report);
        });
        auto bars = app_->CommandBars();
        // The menu comes first: formButton looks up the popup made here and takes the place after
        // its paste button.
        connectClick(menuButton(*bars));
        connectClick(barButton(*bars));
        clicks_.push_back(formButton(*bars)->connectClick([this](std::shared_ptr<fp::CommandBarButton>, bool&) {
            // Empty before the first click and again after the form was unloaded, when a new form
            // with an empty log is made. A form that was just hidden is shown again with its log.
            if (!form_)
                form_ = new TestForm();
            form_->show();
        }));
    }

    // Counts first, then lets go of the handlers, and of the application last, after the
    // connections that were made through it.
    void OnDisconnection(fp::DisconnectMode, fp::Custom&) override
    {
        increment(kDisconnectionsKey);
        clicks_.clear();
        webNew_.reset();
        webCheck_.reset();
        beforePublish_.reset();
        afterPublish_.reset();
        app_.reset();
    }

    void OnAddInsUpdate(fp::Custom&) override {}
    void OnStartupComplete(fp::Custom&) override {}
    void OnBeginShutdown(fp::Custom&) override {}

protected:
    bool provides(const fp::Guid& iid) const override { return iid == fp::IID_IDTExtensibility2; }

private:
    // The menu's button, made on the first connection and found again on a later one.
    static std::shared_ptr<fp::CommandBarButton> menuButton(fp::CommandBars& bars)
    {
        auto menuBar = bars.ActiveMenuBar();
        // Looking before adding keeps a later connection from putting a second menu beside the
        // first. The button found is taken as it is, and its properties are not set again.
        if (auto popup = findPopup(*menuBar, kMenuCaption))
            return firstButton(*popup->CommandBar());
        auto popup = std::dynamic_pointer_cast<fp::CommandBarPopup>(
            menuBar->Controls()->Add(fp::ControlType::Popup, {}, {}, {}, true));
        // findPopup knows the menu by this caption on the next connection.
        popup->setCaption(kMenuCaption);
        auto button = std::dynamic_pointer_cast<fp::CommandBarButton>(
            popup->CommandBar()->Controls()->Add(fp::ControlType::Button, 1));
        button->setCaption(kMenuButtonCaption);
        button->setTooltipText(kMenuButtonTooltip);
        button->setStyle(fp::ButtonStyle::Caption);
        button->setBeginGroup(true);
        button->setTag(kMenuButtonTag);
        button->setOnAction(kMenuButtonAction);
        return button;
    }

    // Needs the popup that menuButton makes, so it is called after it. The paste button has index
    // 0 and this one index 1.
    static std::shared_ptr<fp::CommandBarButton> formButton(fp::CommandBars& bars)
    {
        auto popup = findPopup(*bars.ActiveMenuBar(), kMenuCaption);
        auto controls = popup->CommandBar()->Controls();
        // More than one control means that an earlier connection already added the form button.
        if (controls->Count() > 1)
            return std::dynamic_pointer_cast<fp::CommandBarButton>(controls->Item(1));
        auto button = std::dynamic_pointer_cast<fp::CommandBarButton>(controls->Add(fp::ControlType::Button));
        button->setCaption(kFormButtonCaption);
        button->setStyle(fp::ButtonStyle::Caption);
        return button;
    }

    // Finds the tool bar by its name or makes it with its button and picture.
    static std::shared_ptr<fp::CommandBarButton> barButton(fp::CommandBars& bars)
    {
        const std::string name = barName();
        // The name alone decides, whoever made the bar. If it is taken, the first button there is
        // used and nothing is added.
        for (auto& bar : bars.Items())
            if (bar->Name() == name)
                return firstButton(*bar);
        auto bar = bars.Add(name, {}, {}, true);
        bar->setVisible(true);
        // The picture is looked for beside this module's file and not in the host's folder or the
        // working directory.
        auto picture = fp::LoadPicture(fp::moduleFolderOf(&liveObjects) + kPictureFile);
        auto button = std::dynamic_pointer_cast<fp::CommandBarButton>(
            bar->Controls()->Add(fp::ControlType::Button, {}, {}, {}, true));
        button->setCaption(kBarButtonCaption);
        button->setTooltipText(kBarButtonTooltip);
        button->setTag(kBarButtonTag);
        button->setStyle(fp::ButtonStyle::IconAndCaption);
        button->setPicture(picture);
        return button;
    }

    // Goes through the files of a folder, then down into its folders. A file gets one row, at its
    // first marker, even if it holds several.
    static void addMarkerRows(const fp::WebFolder& folder, fp::Report& report)
    {
        const fp::FolderContents contents = folder.Contents();
        for (const auto& file : contents.files) {
            // An offset in bytes. In "<p>fptestaddin-check-marker</p>" it is 3, and the row covers
            // the marker's 24 bytes.
            const auto at = file->ReadBytes().find(kCheckMarker);
            if (at == std::string::npos)
                continue;
            // The fix may run long after the check. It holds the file by shared pointer and the
            // offset by value, so it does not depend on the folder listing still being there.
            report.Add(file->Url(), at, std::string(kCheckMarker).size(), fp::CheckSeverity::Warning, kCheckRowText,
                       fp::CheckFix{kCheckFixCaption, [file, at] {
                                        // Read afresh, so that edits made elsewhere in the page
                                        // since the check are kept when it is written back.
                                        std::string bytes = file->ReadBytes();
                                        // The marker must still stand at the checked offset. Text
                                        // put in before it would shift it, and erasing there would
                                        // cut 24 other bytes out of the page.
                                        if (bytes.compare(at, std::string(kCheckMarker).size(), kCheckMarker) != 0)
                                            throw fp::HostError("The marker has moved since the check.");
                                        // Takes out this one marker:
                                        // "<p>fptestaddin-check-marker</p>" becomes "<p></p>".
                                        // Another one further on gets its row at the next check.
                                        file->WriteBytes(bytes.erase(at, std::string(kCheckMarker).size()));
                                    }});
        }
        for (const auto& sub : contents.folders)
            addMarkerRows(*sub, report);
    }

    // The menu button and the tool bar button both come through here, so their clicks share one
    // count and one action. The handler holds a bare pointer to this add-in, and OnDisconnection
    // drops it.
    void connectClick(const std::shared_ptr<fp::CommandBarButton>& button)
    {
        clicks_.push_back(button->connectClick([this](std::shared_ptr<fp::CommandBarButton>, bool&) { paste(); }));
    }

    void paste()
    {
        // Before the attempt, so a click whose paste fails is counted too: the count tells what
        // reached the add-in, not what was pasted.
        increment(kClicksKey);
        try {
            // The cast gives null for a selection whose range is not one of text.
            auto range = std::dynamic_pointer_cast<fp::TextRange>(app_->ActiveDocument()->selection()->createRange());
            if (!range)
                throw fp::HostError("The selection gives no text range.");
            range->pasteHTML(kPasteText);
        } catch (const fp::Error& e) {
            // An fp::Error is shown to the user here and does not travel on into the host's click
            // handling.
            fp::MsgBox(kPasteFailed + std::string(e.what()), fp::MsgButtons::Ok, fp::MsgIcon::Critical, kFriendlyName);
        }
    }

    std::shared_ptr<fp::Application> app_;
    // Turns null by itself when the form is deleted, which the form can do on its own through its
    // Unload button.
    QPointer<TestForm> form_;
    fp::Connection webNew_;
    fp::Connection webCheck_;
    fp::Connection beforePublish_;
    fp::Connection afterPublish_;
    // One for each of the three buttons: paste in the menu, paste on the tool bar, and the form.
    std::vector<fp::Connection> clicks_;
};

// Makes the add-in objects. It counts as a live object itself, so the module stays loaded while a
// caller still holds the factory.
class Factory final : public fp::RefCounted<fp::IClassFactory> {
public:
    Factory() { ++liveObjects; }
    ~Factory() override { --liveObjects; }

    // The result pointer is cleared before the other checks, so a caller that ignores the error
    // code finds null and not an old value. An outer object is refused, since the add-in does not
    // support aggregation.
    fp::HResult CreateInstance(fp::IUnknown* outer, const fp::Guid& iid, void** object) override
    {
        if (!object)
            return fp::E_POINTER;
        *object = nullptr;
        if (outer)
            return fp::CLASS_E_NOAGGREGATION;
        auto* addin = new TestAddin();
        const fp::HResult hr = addin->QueryInterface(iid, object);
        // Drops the reference held since new. If QueryInterface succeeded, the caller's reference
        // keeps the add-in alive; if not, this was the last one and the add-in is deleted.
        addin->Release();
        return hr;
    }
    fp::HResult LockServer(bool lock) override
    {
        // A lock counts like a live object, so it keeps the module loaded with no object in use.
        // Each lock needs its unlock.
        lock ? ++liveObjects : --liveObjects;
        return fp::S_OK;
    }

protected:
    bool provides(const fp::Guid& iid) const override { return iid == fp::IID_IClassFactory; }
};

} // namespace

extern "C" {

// Writes the class and the add-in entry under the current user's keys, so no rights to
// machine-wide settings are needed. Exceptions become an error code, because they must not cross
// this C interface.
__attribute__((visibility("default"))) fp::HResult DllRegisterServer()
{
    try {
        auto& registry = fp::Registry::user();
        registry.setString(std::string(kProgIdKey) + "\\CLSID", "", kClassId);
        registry.setString(kClassKey, "", kFriendlyName);
        registry.setString(std::string(kClassKey) + "\\ProgID", "", kProgId);
        // The path of this library itself, found from an address inside it, so registration
        // follows the file to wherever it was loaded from.
        registry.setString(std::string(kClassKey) + "\\InprocServer32", "", fp::modulePathOf(&liveObjects));
        registry.setString(std::string(kClassKey) + "\\InprocServer32", "ThreadingModel", "Apartment");
        registry.setString(kAddinKey, "FriendlyName", kFriendlyName);
        registry.setString(kAddinKey, "Description", kDescription);
        registry.setNumber(kAddinKey, "LoadBehavior", 3);
        return fp::S_OK;
    } catch (const std::exception&) {
        return fp::SELFREG_E_CLASS;
    }
}

__attribute__((visibility("default"))) fp::HResult DllUnregisterServer()
{
    try {
        auto& registry = fp::Registry::user();
        // The add-in entry goes first: if a later deletion fails, no entry is left that names a
        // class already gone.
        registry.deleteKey(kAddinKey);
        registry.deleteKey(kProgIdKey);
        registry.deleteKey(kClassKey);
        return fp::S_OK;
    } catch (const std::exception&) {
        return fp::SELFREG_E_CLASS;
    }
}

__attribute__((visibility("default"))) fp::HResult DllGetClassObject(const fp::Guid* clsid, const fp::Guid* iid,
                                                                     void** object)
{
    // Checked before anything is dereferenced; from here on the result pointer is null until
    // QueryInterface fills it.
    if (!clsid || !iid || !object)
        return fp::E_POINTER;
    *object = nullptr;
    // Parsing gives an optional that is taken as filled, so kClassId has to stay a well-formed
    // identifier.
    if (*clsid != *fp::Guid::parse(kClassId))
        return fp::CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new Factory();
    const fp::HResult hr = factory->QueryInterface(*iid, object);
    // As in CreateInstance, this leaves the caller's reference or, when the interface was refused,
    // deletes the factory.
    factory->Release();
    return hr;
}

__attribute__((visibility("default"))) fp::HResult DllCanUnloadNow()
{
    // S_OK means that the module may be unloaded. An add-in, a factory or a lock still counted
    // gives S_FALSE, since unloading would take away code that is still in use.
    return liveObjects == 0 ? fp::S_OK : fp::S_FALSE;
}

}
