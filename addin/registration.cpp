/*
 * Writes and deletes the registry entries through which the host finds the add-in and the module
 * that implements it. The key helpers are shared by both functions, so removal addresses the same
 * keys as registration. Values are simply set, so registering again replaces the earlier module
 * path.
 */
#include "addin/registration.h"

namespace tolvari {

namespace {

constexpr const char* kDefaultValue = "";
constexpr const char* kThreadingModel = "ThreadingModel";
constexpr const char* kApartment = "Apartment";
constexpr const char* kFriendlyNameValue = "FriendlyName";
constexpr const char* kDescriptionValue = "Description";
constexpr const char* kLoadBehaviorValue = "LoadBehavior";
constexpr const char* kFriendlyName = "Tolvari E-Commerce Add-In";
constexpr const char* kDescription =
    "Tolvari E-Commerce Add-In For Microsoft FrontPage 2002 and Microsoft FrontPage 2002";
constexpr std::int64_t kLoadAtStartup = 3;

std::string progIdKey()
{
    return std::string(kClassesKey) + "\\" + kProgId;
}

std::string classIdKey()
{
    return std::string(kClassesKey) + "\\CLSID\\" + kClassId;
}

std::string addinKey()
{
    return std::string(kHostAddinsKey) + "\\" + kProgId;
}

} // namespace

void RegisterServer(fp::Registry& registry, const std::string& modulePath)
{
    registry.setString(progIdKey(), kDefaultValue, kProgId);
    registry.setString(progIdKey() + "\\CLSID", kDefaultValue, kClassId);

    registry.setString(classIdKey(), kDefaultValue, kProgId);
    registry.setString(classIdKey() + "\\ProgID", kDefaultValue, kProgId);
    registry.setString(classIdKey() + "\\InprocServer32", kDefaultValue, modulePath);
    // Tells COM that instances are to be called on the thread of the apartment that created them.
    registry.setString(classIdKey() + "\\InprocServer32", kThreadingModel, kApartment);

    registry.setString(addinKey(), kFriendlyNameValue, kFriendlyName);
    registry.setString(addinKey(), kDescriptionValue, kDescription);
    registry.setNumber(addinKey(), kLoadBehaviorValue, kLoadAtStartup);
}

void UnregisterServer(fp::Registry& registry)
{
    // Goes first, the reverse of registration: if a later deletion fails, the host is not left
    // with an add-in entry whose class is gone.
    registry.deleteKey(addinKey());
    registry.deleteKey(classIdKey());
    registry.deleteKey(progIdKey());
}

} // namespace tolvari
