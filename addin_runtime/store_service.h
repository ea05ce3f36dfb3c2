#pragma once
// The store service addresses, the add-in's installation folder and its help pages.
#include <string>

namespace tolvari {

// Pure builders: pieces joined as they stand, nothing escaped.
std::string SignUpAddress(const std::string& base, const std::string& referral);
std::string AdminAddress(const std::string& base, const std::string& merchantId,
                         const std::string& password);
std::string ItemDownloadAddress(const std::string& base, const std::string& merchantId,
                                const std::string& password);
std::string ItemUploadAddress(const std::string& base, const std::string& merchantId,
                              const std::string& password);

// The folder that holds TolvariFP.so.
std::string InstallFolder();
// The store service base address of the installation configuration (scheme and host).
std::string StoreBase();
// The 8-character scrambler key of the installation configuration.
std::string ScramblerKey();
// The referral value "RefID" of the per-user settings (default "FPEXT").
std::string ReferralValue();
// The full path of a help page named with a leading backslash ("\help\setup.htm").
std::string HelpPath(const std::string& backslashName);

} // namespace tolvari
