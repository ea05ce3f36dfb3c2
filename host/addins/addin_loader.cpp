/*
 * Turns registry entries into running add-ins and takes them down again. At start-up each chosen
 * entry is followed from its ProgID to a class and a module, which is opened and asked for an
 * instance; the result is kept in addins_ even when a step fails, so that records() can tell why.
 * Connecting and disconnecting later work on that same list. An instance's code lives in its
 * module, so instances must be released before their module is closed. Registering a module stands
 * apart: it opens the module, makes one call and closes it.
 */
#include "host/addins/addin_loader.h"

#include "platform/errors.h"

#include <dlfcn.h>
#include <filesystem>

#include <cstdio>

namespace fphost {

namespace {

constexpr const char* kRegisterEntry = "DllRegisterServer";
constexpr const char* kUnregisterEntry = "DllUnregisterServer";
constexpr const char* kGetClassObjectEntry = "DllGetClassObject";
constexpr const char* kCanUnloadNowEntry = "DllCanUnloadNow";

// The cast prints a negative result as its bit pattern. The text is ten characters, as in
// "0x00000001" for 1, so it fits the buffer with its end mark.
std::string hresultText(fp::HResult hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

void* openModule(const std::string& path)
{
    // RTLD_NOW makes a missing symbol fail here and not in the middle of a later call. RTLD_LOCAL
    // keeps a module's symbols out of the lookup for modules loaded after it; they all export the
    // same entry names.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        throw fp::HostError("The module " + path + " cannot be loaded: " + (why ? why : "unknown error"));
    }
    return handle;
}

// Does not close the handle on failure; that stays with the caller.
void* entryPoint(void* handle, const char* name, const std::string& path)
{
    void* entry = ::dlsym(handle, name);
    if (!entry)
        throw fp::HostError(path + " is not an add-in module: it has no " + name + ".");
    return entry;
}

// The value may be stored as a number or as text, so 3 and "3" both count. An entry without the
// value is passed over.
bool loadsAtStartup(const std::optional<fp::RegistryValue>& value)
{
    if (!value)
        return false;
    if (auto number = std::get_if<std::int64_t>(&*value))
        return *number == kLoadAtStartup;
    return std::get<std::string>(*value) == std::to_string(kLoadAtStartup);
}

} // namespace

void registerModule(const std::string& module, bool unregister)
{
    // A bare file name is the module in the current folder, never one on the loader's path.
    const std::string modulePath = std::filesystem::absolute(module).string();
    void* handle = openModule(modulePath);
    try {
        const char* name = unregister ? kUnregisterEntry : kRegisterEntry;
        auto entry = reinterpret_cast<fp::DllRegisterServerFn>(entryPoint(handle, name, modulePath));
        const fp::HResult hr = entry();
        if (hr != fp::S_OK)
            throw fp::HostError(std::string(name) + " of " + modulePath + " failed (" + hresultText(hr) + ").");
    } catch (...) {
        ::dlclose(handle);
        // A missing entry point and a failed call both come through here, so the module is closed
        // before the error goes on.
        throw;
    }
    ::dlclose(handle);
}

// Destroying a Loaded releases the instance but leaves the handle open; loadAtStartup and shutdown
// close it. A null instance means that loading failed.
struct AddinLoader::Loaded {
    AddinRecord record;
    void* handle = nullptr;
    fp::ComPtr<fp::IDTExtensibility2> instance;
};

AddinLoader::AddinLoader(fp::Registry& registry, std::shared_ptr<HostApplication> application)
    : registry_(registry), application_(std::move(application))
{
}

// The name must be set while the add-in runs, because web-check sinks it connects are filed under
// it. It is cleared on both ways out, to empty and not to an earlier name, so these calls must not
// be nested.
template <typename Call>
void AddinLoader::calling(const Loaded& addin, Call call)
{
    application_->setCallingAddin(addin.record.name);
    try {
        call();
    } catch (...) {
        application_->setCallingAddin({});
        throw;
    }
    application_->setCallingAddin({});
}

AddinLoader::~AddinLoader()
{
    // After an explicit shutdown the list is empty, so no add-in hears the events twice.
    shutdown();
}

void AddinLoader::loadAtStartup()
{
    for (const auto& progId : registry_.subkeys(kAddinsKey)) {
        const std::string entry = std::string(kAddinsKey) + "\\" + progId;
        if (!loadsAtStartup(registry_.get(entry, "LoadBehavior")))
            continue;
        auto addin = std::make_unique<Loaded>();
        addin->record.progId = progId;
        addin->record.name = registry_.getString(entry, "FriendlyName").value_or(progId);
        addin->record.description = registry_.getString(entry, "Description").value_or("");
        try {
            load(*addin);
            connectLoaded(*addin, fp::ConnectMode::Startup);
        } catch (const std::exception& e) {
            // For a failed OnConnection this replaces the text set by connectLoaded with the same
            // text led by the ProgID. The instance then exists, so the module stays open and
            // connect can try again; only a module without an instance is closed.
            addin->record.error = e.what();
            if (!addin->instance && addin->handle) {
                ::dlclose(addin->handle);
                addin->handle = nullptr;
            }
        }
        addins_.push_back(std::move(addin));
    }
    // A second pass, so that no add-in hears of the completed start-up before all have had their
    // turn to connect. A failure here is noted, but the add-in stays connected.
    for (auto& addin : addins_) {
        if (!addin->record.connected)
            continue;
        try {
            calling(*addin, [&] {
                fp::Custom custom;
                addin->instance->OnStartupComplete(custom);
            });
        } catch (const std::exception& e) {
            addin->record.error = std::string("OnStartupComplete failed: ") + e.what();
        }
    }
}

// Goes from ProgID to class identifier to module path in the registry, then from module to class
// factory to instance. Each missing link raises an error that names it.
void AddinLoader::load(Loaded& addin)
{
    const std::string& progId = addin.record.progId;
    const auto clsidText = registry_.getString(std::string(kClassesKey) + "\\" + progId + "\\CLSID", "");
    if (!clsidText)
        throw fp::HostError("The add-in " + progId + " has no registered class identifier.");
    const auto clsid = fp::Guid::parse(*clsidText);
    if (!clsid)
        throw fp::HostError("The add-in " + progId + " has a malformed class identifier: " + *clsidText);
    const auto modulePath = registry_.getString(
        std::string(kClassesKey) + "\\CLSID\\" + clsid->toString() + "\\InprocServer32", "");
    if (!modulePath)
        throw fp::HostError("The class " + clsid->toString() + " of " + progId + " has no registered module.");

    // Stored at once, since the later steps can throw and loadAtStartup needs the handle to close
    // the module.
    addin.handle = openModule(*modulePath);
    auto getClassObject = reinterpret_cast<fp::DllGetClassObjectFn>(
        entryPoint(addin.handle, kGetClassObjectEntry, *modulePath));
    fp::ComPtr<fp::IClassFactory> factory;
    fp::HResult hr = getClassObject(&*clsid, &fp::IID_IClassFactory, factory.out());
    // Success without an object is refused as well, so the factory is never null below.
    if (hr != fp::S_OK || !factory)
        throw fp::HostError(*modulePath + " gives no class factory for " + clsid->toString() + " (" +
                            hresultText(hr) + ").");
    hr = factory->CreateInstance(nullptr, fp::IID_IDTExtensibility2, addin.instance.out());
    if (hr != fp::S_OK || !addin.instance)
        throw fp::HostError(*modulePath + " is not an add-in: its class gives no connection interface (" +
                            hresultText(hr) + ").");
}

void AddinLoader::connectLoaded(Loaded& addin, fp::ConnectMode mode)
{
    try {
        calling(addin, [&] {
            fp::Custom custom;
            addin.instance->OnConnection(application_, mode,
                                         fp::AddInInstance{addin.record.progId, addin.record.description},
                                         custom);
        });
    } catch (const std::exception& e) {
        addin.record.connected = false;
        addin.record.error = std::string("OnConnection failed: ") + e.what();
        throw fp::HostError(addin.record.progId + ": " + addin.record.error);
    }
    // Set only once OnConnection has returned, so an add-in that failed to connect gets no later
    // events.
    addin.record.connected = true;
    addin.record.error.clear();
}

// Runs in separate passes: all connected add-ins hear of the shutdown before the first is
// disconnected, and all instances are released before the first module is closed.
void AddinLoader::shutdown()
{
    application_->addinsUnloading();
    for (auto& addin : addins_) {
        if (!addin->record.connected)
            continue;
        try {
            fp::Custom custom;
            addin->instance->OnBeginShutdown(custom);
        } catch (const std::exception&) {
            // Shutting down goes on whatever one add-in says.
        }
    }
    for (auto& addin : addins_) {
        if (addin->record.connected) {
            try {
                fp::Custom custom;
                addin->instance->OnDisconnection(fp::DisconnectMode::HostShutdown, custom);
            } catch (const std::exception&) {
            }
            addin->record.connected = false;
        }
        // Also releases instances that were loaded but are not connected.
        addin->instance.reset();
    }
    for (auto& addin : addins_) {
        if (!addin->handle)
            continue;
        // Looked up without entryPoint because lacking this function is no error here. Such a
        // module, or one that answers anything but S_OK, stays loaded, and its handle is dropped.
        auto canUnload = reinterpret_cast<fp::DllCanUnloadNowFn>(::dlsym(addin->handle, kCanUnloadNowEntry));
        if (canUnload && canUnload() == fp::S_OK)
            ::dlclose(addin->handle);
        addin->handle = nullptr;
    }
    addins_.clear();
}

std::vector<AddinRecord> AddinLoader::records() const
{
    std::vector<AddinRecord> records;
    for (auto& addin : addins_)
        records.push_back(addin->record);
    return records;
}

// The reference holds until shutdown empties the list. Add-ins that failed to load are found too,
// so callers must check the instance or the connected flag.
AddinLoader::Loaded& AddinLoader::find(const std::string& progId)
{
    for (auto& addin : addins_)
        if (addin->record.progId == progId)
            return *addin;
    throw fp::HostError("No add-in " + progId + " is loaded.");
}

void AddinLoader::connect(const std::string& progId)
{
    auto& addin = find(progId);
    if (!addin.instance)
        throw fp::HostError("The add-in " + progId + " could not be loaded: " + addin.record.error);
    if (addin.record.connected)
        throw fp::HostError("The add-in " + progId + " is already connected.");
    connectLoaded(addin, fp::ConnectMode::AfterStartup);
}

void AddinLoader::disconnect(const std::string& progId)
{
    auto& addin = find(progId);
    if (!addin.record.connected)
        throw fp::HostError("The add-in " + progId + " is not connected.");
    // Cleared before the call, so an add-in whose OnDisconnection fails still counts as
    // disconnected. Its instance and module are kept, and connect can start it again.
    addin.record.connected = false;
    try {
        fp::Custom custom;
        addin.instance->OnDisconnection(fp::DisconnectMode::UserClosed, custom);
    } catch (const std::exception& e) {
        addin.record.error = std::string("OnDisconnection failed: ") + e.what();
        throw fp::HostError(progId + ": " + addin.record.error);
    }
}

} // namespace fphost
