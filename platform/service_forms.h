#pragma once
// The concrete forms of the platform services, for the host and for tests that install a
// form with other settings (a fetcher with small limits, say).
#include "platform/services.h"

#include <memory>
#include <optional>
#include <string>

namespace fp {

// Shown with QMessageBox / QFileDialog; they need a running QApplication.
std::unique_ptr<MessageBoxService> makeGuiMessageBox();
std::unique_ptr<FileOpenDialogService> makeGuiFileOpenDialog();
// Starts `xdg-open ADDRESS` (found on PATH) without a shell and reaps it in the background.
std::unique_ptr<AddressOpenerService> makeDesktopAddressOpener();
// Whether an executable xdg-open is on PATH.
bool desktopOpenerFound();
// What opening the address does when the opener cannot be had (`why` says so): a local address
// goes to the local viewer; any other raises fp::Error naming it.
void openWithoutOpener(const std::string& address, const std::string& why);
// Why the automation form's opener is missing.
inline constexpr const char* kOpenerNotFound = "xdg-open was not found";

// Record each use in the automation event log instead of showing it; the address opener goes
// without the opener, as the desktop form does, when xdg-open is not on PATH.
std::unique_ptr<MessageBoxService> makeAutomationMessageBox();
std::unique_ptr<FileOpenDialogService> makeAutomationFileOpenDialog();
std::unique_ptr<AddressOpenerService> makeAutomationAddressOpener();

std::unique_ptr<UrlFetcherService> makeHttpUrlFetcher(const FetchLimits& limits = {});
std::unique_ptr<ClockService> makeSystemClock();

// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|" as Qt's "Text Files (*.txt);;All Files (*)",
// choices in the same order. "*.*" becomes "*" so that it matches every file, as it should.
std::string toQtFileFilter(const std::string& filter);

// The words the automation log uses for icons and button sets.
std::string iconName(MsgIcon icon);
std::string buttonsName(MsgButtons buttons);
// The answer a box gives when its first (default) button is taken.
MsgAnswer defaultAnswer(MsgButtons buttons);
// The words for the answers ("ok", "cancel", "abort", "retry", "ignore", "yes", "no").
std::string answerName(MsgAnswer answer);
std::optional<MsgAnswer> answerNamed(const std::string& name);
// Whether a box with these buttons can give that answer.
bool offersAnswer(MsgButtons buttons, MsgAnswer answer);

} // namespace fp
