/*
 * Checks the settings against a real registry file in a temporary home, so nothing touches the
 * user's own registry.
 */
#include "platform/settings.h"
#include "platform/test_home.h"

#include <gtest/gtest.h>

namespace fp {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    // The order matters: the registry lies in the folder and the settings refer to the registry.
    // Members are destroyed in reverse, so the folder goes last.
    testing::TempHome home;
    Registry registry{home.path("registry.db")};
    Settings settings{registry};
};

TEST_F(SettingsTest, SectionKeyIsBelowTheHostsProgramSettings)
{
    EXPECT_EQ(Settings::sectionKey("SomeAddIn", "file:///home/ann/webs/shop"),
              "HKEY_CURRENT_USER\\Software\\fphost\\Program Settings\\SomeAddIn\\file:///home/ann/webs/shop");
}

TEST_F(SettingsTest, MissingKeyGivesTheFallback)
{
    EXPECT_EQ(settings.GetSetting("SomeAddIn", "web", "MerchantID"), "");
    EXPECT_EQ(settings.GetSetting("SomeAddIn", "web", "MerchantID", "none"), "none");
    // From here on the key exists with an empty value, which must win over the fallback.
    settings.SaveSetting("SomeAddIn", "web", "MerchantID", "");
    EXPECT_EQ(settings.GetSetting("SomeAddIn", "web", "MerchantID", "none"), "");
}

TEST_F(SettingsTest, SectionsNamedByAddressesAreKeptApart)
{
    // Some of these begin with the whole text of another, and they contain slashes and colons, so
    // a section cut short or split would collide with its neighbour.
    const std::vector<std::string> sections = {
        "file:///home/ann/webs/shop",
        "file:///home/ann/webs/shop/sub",
        "http://server:8080/web",
        "file:///home/ann/webs/shop2",
    };
    for (const auto& section : sections)
        settings.SaveSetting("SomeAddIn", section, "MerchantID", "id of " + section);
    // Read back after all the saves, so that a section overwritten by a later one would show.
    for (const auto& section : sections)
        EXPECT_EQ(settings.GetSetting("SomeAddIn", section, "MerchantID"), "id of " + section);
    EXPECT_EQ(settings.GetSetting("Other", sections[0], "MerchantID", "x"), "x");
}

TEST_F(SettingsTest, GetAllSettingsGivesTheSectionInKeyOrder)
{
    settings.SaveSetting("App", "S", "b", "2");
    settings.SaveSetting("App", "S", "a", "1");
    settings.SaveSetting("App", "S", "b", "3");
    settings.SaveSetting("App", "T", "c", "elsewhere");
    // Stored as a number past the settings; both ways of reading must give it as text.
    registry.setNumber(Settings::sectionKey("App", "S"), "n", 5);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(settings.GetAllSettings("App", "S"), (Pairs{{"a", "1"}, {"b", "3"}, {"n", "5"}}));
    EXPECT_EQ(settings.GetSetting("App", "S", "n"), "5");
    EXPECT_TRUE(settings.GetAllSettings("App", "none").empty());
}

TEST_F(SettingsTest, DeleteSettingRemovesOneKey)
{
    settings.SaveSetting("App", "S", "a", "1");
    settings.SaveSetting("App", "S", "b", "2");
    settings.DeleteSetting("App", "S", "a");
    EXPECT_EQ(settings.GetSetting("App", "S", "a", "gone"), "gone");
    EXPECT_EQ(settings.GetSetting("App", "S", "b"), "2");
}

} // namespace
} // namespace fp
