/*
 * Keeps one folder for each dialog name, and the open web's folder, for the life of the process
 * behind a single mutex. Whether a stored folder still exists is tested when a start folder is
 * asked for, so a deleted one is passed over without being dropped from the table.
 */
#include "platform/dialog_folders.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace fs = std::filesystem;

namespace fp {

namespace {

struct DialogFolders {
    std::mutex mutex;
    std::string openWeb;
    std::map<std::string, std::string> lastUsed;
};

DialogFolders& folders()
{
    static DialogFolders state;
    return state;
}

bool isFolder(const std::string& path)
{
    // With an error code, a path that cannot be examined counts as no folder instead of throwing.
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

} // namespace

void setOpenWebFolder(const std::string& folder)
{
    std::lock_guard lock(folders().mutex);
    folders().openWeb = folder;
}

std::string dialogStartFolder(const std::string& dialog)
{
    std::lock_guard lock(folders().mutex);
    auto& state = folders();
    if (auto last = state.lastUsed.find(dialog); last != state.lastUsed.end() && isFolder(last->second))
        return last->second;
    if (isFolder(state.openWeb))
        return state.openWeb;
    return homeFolder();
}

void rememberDialogChoice(const std::string& dialog, const std::string& chosen)
{
    // Choosing /p/cart.gif stores /p.
    const std::string folder = isFolder(chosen) ? chosen : fs::path(chosen).parent_path().string();
    std::lock_guard lock(folders().mutex);
    folders().lastUsed[dialog] = folder;
}

} // namespace fp
