/*
 * Checks path building, module lookup and the per-user folders on the real system: the loader's
 * own answers, and folders below a temporary home whose variables the tests change.
 */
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
    // Holds while the platform is linked as a shared library; linked statically, the address would
    // belong to the test program.
    EXPECT_EQ(std::filesystem::path(library).filename(), "libfpplatform.so");
    EXPECT_EQ(moduleFolderOf(reinterpret_cast<const void*>(&installPath)),
              std::filesystem::path(library).parent_path().string());

    char self[4096] = {};
    // readlink writes no terminator, so the last byte of the zeroed buffer is left out of its
    // reach.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // Static, so that it lies in the program's image; a local on the stack belongs to no module
    // and dladdr would not find it.
    static const int inThisProgram = 0;
    EXPECT_EQ(modulePathOf(&inThisProgram), std::filesystem::canonical(self).string());
}

TEST(WorkingFolder, IsAPrivateFolderUnderTheStateHome)
{
    testing::TempHome home;
    const std::string folder = workingFolder("SomeAddIn");
    EXPECT_EQ(folder, home.root() + "/state/SomeAddIn");
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // st_mode also holds the file type, so the permission bits are masked out before comparing.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Asking again for a folder that already exists must succeed and give the same path.
    EXPECT_EQ(workingFolder("SomeAddIn"), folder);

    // With the variable removed, the default below the home folder applies.
    home.set("XDG_STATE_HOME", std::nullopt);
    EXPECT_EQ(workingFolder("SomeAddIn"), home.root() + "/.local/state/SomeAddIn");
    EXPECT_TRUE(std::filesystem::is_directory(home.root() + "/.local/state/SomeAddIn"));
}

TEST(ConfigHome, FollowsTheBaseDirectories)
{
    testing::TempHome home;
    EXPECT_EQ(configHome(), home.root() + "/config");
    // An empty variable counts as unset, as the base directory rules ask.
    home.set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(configHome(), home.root() + "/.config");
}

} // namespace
} // namespace fp
