#pragma once
// Where things live: a module's installation folder and the per-user working folder.
#include <string>

namespace fp {

// The folder of the shared object (or program) that contains `addressInModule`, without a
// trailing '/'. Pass the address of any function or object of the asking module.
std::string moduleFolderOf(const void* addressInModule);
// The full path of that module file.
std::string modulePathOf(const void* addressInModule);

// "\help\GettingStarted.htm" under `folder`: the folder followed by the name with '/'.
std::string installPath(const std::string& folder, const std::string& backslashName);

// $XDG_STATE_HOME/<app> (default ~/.local/state/<app>), a private folder (see
// private_files.h); given without a trailing '/'.
std::string workingFolder(const std::string& app);
// $XDG_CONFIG_HOME (default ~/.config), without trailing '/'.
std::string configHome();
// $XDG_STATE_HOME (default ~/.local/state), without trailing '/'.
std::string stateHome();

} // namespace fp
