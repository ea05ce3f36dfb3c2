/*
 * Checks registration and removal against a real registry store in a temporary folder, so the
 * user's own entries are not touched. Each test gets a fresh, empty store from the fixture and
 * calls the two functions directly, without loading a module.
 */
#include "addin/registration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Keys are spelled out instead of being built from the constants in the header, so an accidental
// change to one of those makes the tests fail.
const std::string kProgIdKey = "HKEY_CURRENT_USER\\Software\\Classes\\TolvariFP.AddInDesigner1";
const std::string kClassKey =
    "HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{491C0D0C-F258-4B5D-9125-A4E5281E18D6}";
const std::string kAddinKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\FrontPage\\Addins\\TolvariFP.AddInDesigner1";
const std::string kModule = "/opt/tolvari/lib/TolvariFP.so";

class RegistrationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/addin-registration-XXXXXX";
        folder_ = mkdtemp(pattern);
        registry_.emplace(folder_ + "/registry.db");
    }
    void TearDown() override
    {
        // The registry goes before the folder, so its file is no longer in use when it is deleted.
        registry_.reset();
        fs::remove_all(folder_);
    }
    fp::Registry& registry() { return *registry_; }

private:
    std::string folder_;
    // Optional because the registry needs a path that is known only once SetUp has made the
    // folder.
    std::optional<fp::Registry> registry_;
};

struct Entry {
    std::string key;
    std::string name;
    fp::RegistryValue value;
};

TEST_F(RegistrationTest, WritesTheClassAndTheAddinEntry)
{
    tolvari::RegisterServer(registry(), kModule);

    // Covers the nine values RegisterServer writes: two under the program name, four under the
    // class and three under the add-in. Strings and the number are given their exact types, since
    // the comparison is between RegistryValue objects.
    const Entry expected[] = {
        {kProgIdKey, "", std::string("TolvariFP.AddInDesigner1")},
        {kProgIdKey + "\\CLSID", "", std::string("{491C0D0C-F258-4B5D-9125-A4E5281E18D6}")},
        {kClassKey, "", std::string("TolvariFP.AddInDesigner1")},
        {kClassKey + "\\ProgID", "", std::string("TolvariFP.AddInDesigner1")},
        {kClassKey + "\\InprocServer32", "", kModule},
        {kClassKey + "\\InprocServer32", "ThreadingModel", std::string("Apartment")},
        {kAddinKey, "FriendlyName", std::string("Tolvari E-Commerce Add-In")},
        {kAddinKey, "Description",
         std::string("Tolvari E-Commerce Add-In For Microsoft FrontPage 2002 and Microsoft "
                     "FrontPage 2002")},
        {kAddinKey, "LoadBehavior", std::int64_t{3}},
    };
    for (const auto& entry : expected)
        EXPECT_EQ(registry().get(entry.key, entry.name), entry.value)
            << entry.key << " [" << entry.name << "]";
}

TEST_F(RegistrationTest, RegisteringAgainPointsAtTheNewModule)
{
    tolvari::RegisterServer(registry(), "/old/TolvariFP.so");
    // The second call must overwrite the path and not keep "/old/TolvariFP.so".
    tolvari::RegisterServer(registry(), kModule);
    EXPECT_EQ(registry().getString(kClassKey + "\\InprocServer32", ""), kModule);
}

TEST_F(RegistrationTest, UnregisteringRemovesItsEntriesAndNothingElse)
{
    const std::string otherAddin =
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\FrontPage\\Addins\\Other.Connect";
    const std::string otherClass = "HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{OTHER}";
    // Neighbours under the same two parent keys, so that deleting a parent instead of the add-in's
    // own key would be noticed.
    registry().setNumber(otherAddin, "LoadBehavior", 3);
    registry().setString(otherClass, "", "Other.Connect");
    tolvari::RegisterServer(registry(), kModule);

    tolvari::UnregisterServer(registry());

    // Subkeys are checked too, as UnregisterServer names only the three top keys and relies on
    // deleteKey to take what lies below.
    for (const auto& key : {kProgIdKey, kProgIdKey + "\\CLSID", kClassKey,
                            kClassKey + "\\InprocServer32", kAddinKey})
        EXPECT_FALSE(registry().keyExists(key)) << key;
    EXPECT_EQ(registry().get(otherAddin, "LoadBehavior"), fp::RegistryValue(std::int64_t{3}));
    EXPECT_EQ(registry().getString(otherClass, ""), "Other.Connect");
}

TEST_F(RegistrationTest, UnregisteringWhatIsNotRegisteredSucceeds)
{
    // Nothing was registered in this fresh store, so deleting absent keys must not raise an error.
    EXPECT_NO_THROW(tolvari::UnregisterServer(registry()));
    EXPECT_FALSE(registry().keyExists(kAddinKey));
}

} // namespace
