#pragma once
// The interactive and outside-world services, each behind a small interface with a GUI form
// and an automation form. The host picks the forms at start (useAutomationServices); tests may
// install their own.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace fp {

// ---- Message box ----------------------------------------------------------------------

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgAnswer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // `defaultButton` is taken by Return (and in automation when no answer is queued); one the
    // buttons do not offer means the first.
    virtual MsgAnswer show(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title,
                           MsgAnswer defaultButton) = 0;
};

// ---- File-open dialog -----------------------------------------------------------------

class FileOpenDialogService {
public:
    virtual ~FileOpenDialogService() = default;
    // `filter` as "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"; the choices are offered
    // in that order. Gives the chosen file's full path, or nullopt when cancelled.
    virtual std::optional<std::string> open(const std::string& filter) = 0;
};

// ---- Address opener -------------------------------------------------------------------

class AddressOpenerService {
public:
    virtual ~AddressOpenerService() = default;
    // Hands the address, unchanged, to the desktop's opener and returns at once. When the
    // desktop has no opener, a local address (a path or a file:// address) goes to the local
    // viewer, and any other raises fp::Error naming the address for the user to open by hand.
    virtual void open(const std::string& address) = 0;
};

// Shows a local address in the host's own view, for a desktop without an opener; raises
// fp::Error for what it cannot show. An empty viewer leaves local addresses refused as well.
using LocalAddressViewer = std::function<void(const std::string& address)>;
void setLocalAddressViewer(LocalAddressViewer viewer);

// Told (on a background thread) when the desktop's opener, once started, ends unsuccessfully;
// the message names the address. An empty handler drops the failure.
using AddressOpenFailureHandler = std::function<void(const std::string& message)>;
void setAddressOpenFailureHandler(AddressOpenFailureHandler handler);

// ---- URL fetcher ----------------------------------------------------------------------

struct FetchLimits {
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{30000};
    std::size_t maxBytes = 16u * 1024u * 1024u;
};

class UrlFetcherService {
public:
    virtual ~UrlFetcherService() = default;
    // GET; the body as bytes. Raises fp::FetchError on any failure or a non-2xx answer.
    virtual std::string get(const std::string& url) = 0;
};

// ---- Clock and generator --------------------------------------------------------------

class ClockService {
public:
    virtual ~ClockService() = default;
    virtual std::chrono::system_clock::time_point now() = 0;
    // Seconds since local midnight, the seed the generator takes from the time of day.
    virtual double secondsSinceMidnight() = 0;
};

// A pseudo-random generator seeded from a number: Rnd() gives 0 <= r < 1.
class RandomGenerator {
public:
    void Randomize(double seed);
    double Rnd();

private:
    std::uint32_t state_ = 0x50000u;
};

// ---- The installed forms --------------------------------------------------------------

MessageBoxService& messageBox();
FileOpenDialogService& fileOpenDialog();
AddressOpenerService& addressOpener();
UrlFetcherService& urlFetcher();
ClockService& clock();

void setMessageBoxService(std::unique_ptr<MessageBoxService>);
void setFileOpenDialogService(std::unique_ptr<FileOpenDialogService>);
void setAddressOpenerService(std::unique_ptr<AddressOpenerService>);
void setUrlFetcherService(std::unique_ptr<UrlFetcherService>);
void setClockService(std::unique_ptr<ClockService>);

// Switches message box, file dialog, address opener, the sign-in dialog and the network
// progress dialog to their automation forms, which record each use in the automation event
// log (platform/automation.h) instead of showing it.
void useAutomationServices();

// Shorthand for messageBox().show(...), the first button the default.
MsgAnswer MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title);
// The same with another default button (a question whose safe answer is not the first).
MsgAnswer MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title,
                 MsgAnswer defaultButton);

} // namespace fp
