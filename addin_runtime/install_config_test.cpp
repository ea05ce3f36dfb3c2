/*
 * Checks loadInstallConfig against configuration files written into a temporary home: the
 * spellings it accepts, the precedence of the environment, and the messages of its refusals. Each
 * test starts without the two override variables, so values come from the file until the test sets
 * one.
 */
#include "addin_runtime/install_config.h"

#include "platform/errors.h"
#include "platform/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tolvari {
namespace {

class InstallConfigTest : public ::testing::Test {
protected:
    fp::testing::TempHome home;
    // Without this, variables set in the surrounding environment would override the files under
    // test.
    InstallConfigTest()
    {
        home.set("TOLVARI_STORE_BASE", std::nullopt);
        home.set("TOLVARI_SCRAMBLER_KEY", std::nullopt);
    }
    void writeConfig(const std::string& text) const
    {
        // Binary mode keeps "\r\n" and "\n" exactly as given. The temporary stream closes at the
        // end of the statement, so the file is complete before it is loaded.
        std::ofstream(home.path("TolvariFP.conf"), std::ios::binary | std::ios::trunc) << text;
    }
    std::string errorOf(const std::string& text) const
    {
        writeConfig(text);
        try {
            loadInstallConfig(home.root());
        } catch (const fp::Error& error) {
            return error.what();
        }
        // Empty means that nothing was raised; no expected fragment is found in it, so the case
        // fails.
        return {};
    }
};

TEST_F(InstallConfigTest, ReadsNameValueLinesWithCommentsAndSpaces)
{
    // The second text has CR LF line ends and blanks around names and values; the third has an
    // indented comment containing '=', an unknown name, the reverse order and no final line end.
    const std::vector<std::string> texts = {
        "StoreBaseAddress=https://store.example.com\nScramblerKey=Tv7#qL2m\n",
        "# comment\n  StoreBaseAddress = https://store.example.com  \r\n\r\n\tScramblerKey=Tv7#qL2m\r\n",
        "   # indented comment=with equals\nUnknownName=ignored\nScramblerKey=Tv7#qL2m\n"
        "StoreBaseAddress=https://store.example.com",
    };
    for (const auto& text : texts) {
        writeConfig(text);
        const InstallConfig config = loadInstallConfig(home.root());
        EXPECT_EQ(config.StoreBaseAddress, "https://store.example.com") << text;
        EXPECT_EQ(config.ScramblerKey, "Tv7#qL2m") << text;
    }
}

TEST_F(InstallConfigTest, EnvironmentOverridesTheFile)
{
    writeConfig("StoreBaseAddress=https://store.example.com\nScramblerKey=Tv7#qL2m\n");
    home.set("TOLVARI_STORE_BASE", "http://127.0.0.1:8080");
    EXPECT_EQ(loadInstallConfig(home.root()).StoreBaseAddress, "http://127.0.0.1:8080");
    // Overriding one value leaves the other to the file.
    EXPECT_EQ(loadInstallConfig(home.root()).ScramblerKey, "Tv7#qL2m");
    home.set("TOLVARI_SCRAMBLER_KEY", "ABCDEFGH");
    // With the file gone, loading succeeds only because both variables are now set.
    std::filesystem::remove(home.path("TolvariFP.conf"));
    const InstallConfig config = loadInstallConfig(home.root());
    EXPECT_EQ(config.StoreBaseAddress, "http://127.0.0.1:8080");
    EXPECT_EQ(config.ScramblerKey, "ABCDEFGH");
}

TEST_F(InstallConfigTest, RefusesWhatIsMissingOrMalformed)
{
    const std::string key = "ScramblerKey=Tv7#qL2m\n";
    const std::string base = "StoreBaseAddress=https://store.example.com\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {key, "has no StoreBaseAddress"},
        {base, "has no ScramblerKey"},
        {base + "ScramblerKey=\n", "has no ScramblerKey"},
        {base + "ScramblerKey=short\n", "exactly 8 ASCII characters"},
        {base + "ScramblerKey=ninechars\n", "exactly 8 ASCII characters"},
        {base + "ScramblerKey=p\xE4sswrd\n", "exactly 8 ASCII characters"},
        {key + "StoreBaseAddress=https://store.example.com/\n", "must not end with '/'"},
        {key + "StoreBaseAddress=store.example.com\n", "must be a scheme and a host"},
        {key + "StoreBaseAddress=https://\n", "must be a scheme and a host"},
        {key + "StoreBaseAddress=://host\n", "must be a scheme and a host"},
        {base + key + "just words\n", "line 3 is not of the form Name=Value"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string message = errorOf(text);
        // Searches for a fragment, since the full messages also carry a path or the refused value.
        EXPECT_NE(message.find(expected), std::string::npos) << text << " gave: " << message;
    }
}

TEST_F(InstallConfigTest, MissingFileIsNamed)
{
    const std::string message = [&] {
        try {
            // The folder "nowhere" is not created, so reading fails and the error must name the
            // full path that was tried.
            loadInstallConfig(home.path("nowhere"));
        } catch (const fp::Error& error) {
            return std::string(error.what());
        }
        return std::string();
    }();
    EXPECT_NE(message.find(home.path("nowhere/TolvariFP.conf")), std::string::npos) << message;
}

} // namespace
} // namespace tolvari
