/*
 * Takes the process-wide folder table through its fallbacks in turn, each step building on the
 * state left by the earlier ones.
 */
#include "platform/dialog_folders.h"

#include "platform/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fp {
namespace {

TEST(DialogFolders, LastUsedThenTheOpenWebThenHomeNeverTheWorkingFolder)
{
    testing::TempHome home;
    const std::string web = home.path("shop");
    const std::string pictures = home.path("pictures");
    std::filesystem::create_directories(web);
    std::filesystem::create_directories(pictures);
    // Makes the working folder differ from home, so a start folder wrongly taken from it would
    // fail the next check.
    std::filesystem::current_path(web);
    setOpenWebFolder("");
    EXPECT_EQ(dialogStartFolder("Import"), std::getenv("HOME"));
    setOpenWebFolder(web);
    EXPECT_EQ(dialogStartFolder("Import"), web);
    rememberDialogChoice("Import", pictures + "/cart.gif");
    EXPECT_EQ(dialogStartFolder("Import"), pictures);
    EXPECT_EQ(dialogStartFolder("Open Web"), web) << "each dialog keeps its own folder";
    rememberDialogChoice("Open Web", pictures);
    EXPECT_EQ(dialogStartFolder("Open Web"), pictures) << "a chosen folder is itself the folder";
    std::filesystem::current_path("/");
    std::filesystem::remove_all(pictures);
    EXPECT_EQ(dialogStartFolder("Import"), web) << "a folder that is gone is passed over";
    // The table outlives this test, so the open web is cleared to keep a temporary path from
    // reaching later tests.
    setOpenWebFolder("");
}

} // namespace
} // namespace fp
