#pragma once
// Registering add-in modules, and loading and connecting the add-ins registered for the
// current user with load behaviour 3.
#include "host/addins/application.h"
#include "platform/com.h"
#include "platform/registry.h"

#include <memory>
#include <string>
#include <vector>

namespace fphost {

inline constexpr const char* kAddinsKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\FrontPage\\Addins";
inline constexpr const char* kClassesKey = "HKEY_CURRENT_USER\\Software\\Classes";
inline constexpr std::int64_t kLoadAtStartup = 3;

// Loads the module and calls DllRegisterServer (or DllUnregisterServer). Raises fp::HostError
// naming the cause when the module does not load, lacks the entry point or the call fails.
void registerModule(const std::string& modulePath, bool unregister);

struct AddinRecord {
    std::string progId;
    // The entry's friendly name (its ProgID when it has none): what the add-in's rows of a web's
    // check are marked with.
    std::string name;
    std::string description;
    bool connected = false;
    std::string error; // empty when the last load or connection went well
};

class AddinLoader {
public:
    AddinLoader(fp::Registry& registry, std::shared_ptr<HostApplication> application);
    ~AddinLoader();
    AddinLoader(const AddinLoader&) = delete;
    AddinLoader& operator=(const AddinLoader&) = delete;

    // Loads and connects every add-in with load behaviour 3 (start-up mode), then tells each
    // connected one that start-up is complete. Failures are kept in the records.
    void loadAtStartup();
    // OnBeginShutdown to every connected add-in, then OnDisconnection, release and unload.
    void shutdown();

    std::vector<AddinRecord> records() const;
    // Run the connection events on a loaded instance; raise fp::HostError for an unknown
    // ProgID, one that is not loaded, or a failing event.
    void connect(const std::string& progId);
    void disconnect(const std::string& progId);

private:
    struct Loaded;
    Loaded& find(const std::string& progId);
    void load(Loaded& addin);
    void connectLoaded(Loaded& addin, fp::ConnectMode mode);
    // Runs a call into the add-in with the application knowing whose it is.
    template <typename Call>
    void calling(const Loaded& addin, Call call);

    fp::Registry& registry_;
    std::shared_ptr<HostApplication> application_;
    std::vector<std::unique_ptr<Loaded>> addins_;
};

} // namespace fphost
