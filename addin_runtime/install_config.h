#pragma once
// The installation configuration: "TolvariFP.conf" beside the module, whose values the
// environment may override.
#include <string>

namespace tolvari {

struct InstallConfig {
    std::string StoreBaseAddress; // scheme and host, no trailing slash
    std::string ScramblerKey;     // exactly 8 ASCII characters
};

// Reads "<folder>/TolvariFP.conf" (lines "Name=Value"; '#' starts a comment); the environment
// variables TOLVARI_STORE_BASE and TOLVARI_SCRAMBLER_KEY override its values. Raises
// fp::Error when the file is missing a value, the key is not 8 ASCII characters, or the base
// address has no scheme or ends with '/'.
InstallConfig loadInstallConfig(const std::string& folder);

} // namespace tolvari
