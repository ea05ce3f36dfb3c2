#include "platform/errors.h"
#include "platform/install.h"
#include "platform/registry.h"
#include "platform/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fp {
namespace {

TEST(InstallPath, BackslashNamesGoBelowTheFolder)
{
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"/opt/tolvari", "\\help\\GettingStarted.htm", "/opt/tolvari/help/GettingStarted.htm"},
        {"/opt/tolvari", "\\icons\\cart.gif", "/opt/tolvari/icons/cart.gif"},
        {"/opt/tolvari", "help\\x.htm", "/opt/tolvari/help/x.htm"},
        {"/opt/tolvari", "/already/slashed", "/opt/tolvari/already/slashed"},
    };
    for (const auto& [folder, name, expected] : cases)
        EXPECT_EQ(installPath(folder, name), expected);
}

TEST(ModuleFolder, NamesTheFileThatHoldsTheCode)
{
    // A function of the platform library itself, and one of this test program.
    const std::string library = modulePathOf(reinterpret_cast<const void*>(&installPath));
    EXPECT_EQ(std::filesystem::path(library).filename(), "libfpplatform.so");
    EXPECT_EQ(moduleFolderOf(reinterpret_cast<const void*>(&installPath)),
              std::filesystem::path(library).parent_path().string());

    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    static const int inThisProgram = 0;
    EXPECT_EQ(modulePathOf(&inThisProgram), std::filesystem::canonical(self).string());
}

class InstallConfigTest : public ::testing::Test {
protected:
    testing::TempHome home;
    InstallConfigTest()
    {
        home.set("TOLVARI_STORE_BASE", std::nullopt);
        home.set("TOLVARI_SCRAMBLER_KEY", std::nullopt);
    }
    void writeConfig(const std::string& text) const
    {
        std::ofstream(home.path("TolvariFP.conf"), std::ios::binary | std::ios::trunc) << text;
    }
    std::string errorOf(const std::string& text) const
    {
        writeConfig(text);
        try {
            loadInstallConfig(home.root());
        } catch (const Error& error) {
            return error.what();
        }
        return {};
    }
};

TEST_F(InstallConfigTest, ReadsNameValueLinesWithCommentsAndSpaces)
{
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
    EXPECT_EQ(loadInstallConfig(home.root()).ScramblerKey, "Tv7#qL2m");
    home.set("TOLVARI_SCRAMBLER_KEY", "ABCDEFGH");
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
        EXPECT_NE(message.find(expected), std::string::npos) << text << " gave: " << message;
    }
}

TEST_F(InstallConfigTest, MissingFileIsNamed)
{
    const std::string message = [&] {
        try {
            loadInstallConfig(home.path("nowhere"));
        } catch (const Error& error) {
            return std::string(error.what());
        }
        return std::string();
    }();
    EXPECT_NE(message.find(home.path("nowhere/TolvariFP.conf")), std::string::npos) << message;
}

TEST(WorkingFolder, IsAPrivateFolderUnderTheStateHome)
{
    testing::TempHome home;
    const std::string folder = workingFolder("TolvariFP");
    EXPECT_EQ(folder, home.root() + "/state/TolvariFP");
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(workingFolder("TolvariFP"), folder);

    home.set("XDG_STATE_HOME", std::nullopt);
    EXPECT_EQ(workingFolder("TolvariFP"), home.root() + "/.local/state/TolvariFP");
    EXPECT_TRUE(std::filesystem::is_directory(home.root() + "/.local/state/TolvariFP"));
}

TEST(ConfigHome, FollowsTheBaseDirectories)
{
    testing::TempHome home;
    EXPECT_EQ(configHome(), home.root() + "/config");
    home.set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(configHome(), home.root() + "/.config");
}

} // namespace
} // namespace fp
