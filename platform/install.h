#pragma once
// Where things live: a module's installation folder, the installation configuration beside
// it, and the per-user working folder.
#include <string>

namespace fp {

// The folder of the shared object (or program) that contains `addressInModule`, without a
// trailing '/'. Pass the address of any function or object of the asking module.
std::string moduleFolderOf(const void* addressInModule);
// The full path of that module file.
std::string modulePathOf(const void* addressInModule);

// "\help\GettingStarted.htm" under `folder`: the folder followed by the name with '/'.
std::string installPath(const std::string& folder, const std::string& backslashName);

struct InstallConfig {
    std::string StoreBaseAddress; // scheme and host, no trailing slash
    std::string ScramblerKey;     // exactly 8 ASCII characters
};

// Reads "<folder>/TolvariFP.conf" (lines "Name=Value"; '#' starts a comment); the environment
// variables TOLVARI_STORE_BASE and TOLVARI_SCRAMBLER_KEY override its values. Raises
// fp::Error when the file is missing a value, the key is not 8 ASCII characters, or the base
// address has no scheme or ends with '/'.
InstallConfig loadInstallConfig(const std::string& folder);

// $XDG_STATE_HOME/<app> (default ~/.local/state/<app>), created with mode 0700; given
// without a trailing '/'.
std::string workingFolder(const std::string& app);
// $XDG_CONFIG_HOME (default ~/.config), without trailing '/'.
std::string configHome();

} // namespace fp
