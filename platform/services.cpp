/*
 * Keeps the service forms the program currently uses and supplies the automation forms, the system
 * clock and the random generator. Callers reach a form through its accessor, which builds the
 * default on first use unless a setter has already filled the slot. The automation forms answer
 * from queued replies or defaults and log what was asked, so nothing waits for a user. The name
 * and button tables here serve both the log and the choice of answers. Install forms before
 * handing out references, since replacing a form destroys the old one.
 */
#include "platform/services.h"

#include "platform/automation.h"
#include "platform/credentials.h"
#include "platform/network_wait.h"
#include "platform/service_forms.h"

#include <algorithm>
#include <bit>
#include <vector>
#include <ctime>

namespace fp {

namespace {

// The forms in use; each is made on first use when none was installed.
struct InstalledForms {
    std::unique_ptr<MessageBoxService> messageBox;
    std::unique_ptr<FileOpenDialogService> fileOpenDialog;
    std::unique_ptr<AddressOpenerService> addressOpener;
    std::unique_ptr<UrlFetcherService> urlFetcher;
    std::unique_ptr<ClockService> clock;
};

// Every accessor and setter here works on this one object, built on the first call. Its
// construction is thread-safe, but the slots have no lock, so installing a form must not overlap
// with other use.
InstalledForms& installed()
{
    static InstalledForms forms;
    return forms;
}

// Calls the factory only while the slot is empty. The reference stays valid until the slot is set
// again, so callers should fetch it anew instead of storing it.
template <typename Service, typename Make>
Service& orDefault(std::unique_ptr<Service>& slot, Make make)
{
    if (!slot)
        slot = make();
    return *slot;
}

class AutomationMessageBox : public MessageBoxService {
public:
    MsgAnswer show(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title,
                   MsgAnswer defaultButton) override
    {
        nlohmann::json event = {{"type", "msgbox"},
                                {"text", text},
                                {"title", title},
                                {"icon", iconName(icon)},
                                {"buttons", buttonsName(buttons)}};
        // A default the buttons do not offer gives way to the first button: Ok asked of a YesNo
        // box becomes Yes.
        MsgAnswer answer = offersAnswer(buttons, defaultButton) ? defaultButton : defaultAnswer(buttons);
        // Taking the answer uses it up even when the box cannot give it. With YesNo, default No
        // and a queued Cancel, the result is No. The event gets an "answer" only when something
        // was queued, and it holds the answer given, not the one queued.
        if (const auto queued = automation::takeMessageBoxAnswer()) {
            if (offersAnswer(buttons, *queued))
                answer = *queued;
            event["answer"] = answerName(answer);
        }
        automation::recordEvent(std::move(event));
        return answer;
    }
};

class AutomationFileOpenDialog : public FileOpenDialogService {
public:
    std::optional<std::string> open(const std::string& filter) override
    {
        // The outer optional says whether a reply was queued, the inner one whether it names a
        // file. An empty queue and a queued cancel both end as nullopt, logged as null.
        const std::optional<std::string> result = automation::takeFileDialogAnswer().value_or(std::nullopt);
        automation::recordEvent({{"type", "filedialog"},
                                 {"filter", filter},
                                 {"result", result ? nlohmann::json(*result) : nlohmann::json(nullptr)}});
        return result;
    }
};

class AutomationAddressOpener : public AddressOpenerService {
public:
    void open(const std::string& address) override
    {
        // Checked at each call; without an opener the fallback takes over, which may throw, and
        // this method records no open-address event.
        if (!desktopOpenerFound())
            return openWithoutOpener(address, kOpenerNotFound);
        automation::recordEvent({{"type", "open-address"}, {"address", address}});
    }
};

class SystemClock : public ClockService {
public:
    std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }

    // Reads the local wall clock, so on a day when the clocks change it differs from the time
    // really elapsed since midnight. At 13:30:15.25 it gives 46800 + 1800 + 15 + 0.25 = 48615.25.
    double secondsSinceMidnight() override
    {
        const auto moment = now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
        // localtime_r fills this local struct, whereas localtime would share one static result
        // between threads.
        std::tm local{};
        localtime_r(&seconds, &local);
        // Restores the part of a second that time_t cannot hold.
        const auto fraction = moment - std::chrono::system_clock::from_time_t(seconds);
        return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
               std::chrono::duration<double>(fraction).count();
    }
};

// A 24-bit linear congruential generator.
constexpr std::uint32_t kRandomMask = 0xFFFFFF;
// Only the low 24 bits, 0xFD43FD, affect the masked state. That value is one more than a multiple
// of 4 and the increment is odd, so the generator passes through all 2^24 states before repeating.
constexpr std::uint32_t kRandomMultiplier = 0x43FD43FD;
constexpr std::uint32_t kRandomIncrement = 0xC39EC3;
// One more than the largest state, which keeps Rnd() below 1.
constexpr double kRandomRange = 16777216.0;

} // namespace

// ---- Names and defaults -----------------------------------------------------------------

std::string iconName(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical: return "critical";
    case MsgIcon::Question: return "question";
    case MsgIcon::Exclamation: return "exclamation";
    case MsgIcon::Information: return "information";
    // None leaves the switch for the final return, as would a value outside the enumeration.
    case MsgIcon::None: break;
    }
    return "none";
}

std::string buttonsName(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel: return "okcancel";
    case MsgButtons::AbortRetryIgnore: return "abortretryignore";
    case MsgButtons::YesNoCancel: return "yesnocancel";
    case MsgButtons::YesNo: return "yesno";
    case MsgButtons::RetryCancel: return "retrycancel";
    case MsgButtons::Ok: break;
    }
    return "ok";
}

namespace {

// One table serves both directions, so a name written by answerName is read back by answerNamed as
// the same answer.
constexpr std::pair<MsgAnswer, const char*> kAnswerNames[] = {
    {MsgAnswer::Ok, "ok"},       {MsgAnswer::Cancel, "cancel"}, {MsgAnswer::Abort, "abort"}, {MsgAnswer::Retry, "retry"},
    {MsgAnswer::Ignore, "ignore"}, {MsgAnswer::Yes, "yes"},     {MsgAnswer::No, "no"},
};

// The order matters: defaultAnswer takes the first entry. No list is empty, which that call relies
// on.
std::vector<MsgAnswer> answersOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel: return {MsgAnswer::Ok, MsgAnswer::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
    case MsgButtons::YesNoCancel: return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case MsgButtons::YesNo: return {MsgAnswer::Yes, MsgAnswer::No};
    case MsgButtons::RetryCancel: return {MsgAnswer::Retry, MsgAnswer::Cancel};
    case MsgButtons::Ok: break;
    }
    return {MsgAnswer::Ok};
}

} // namespace

std::string answerName(MsgAnswer answer)
{
    for (const auto& [value, name] : kAnswerNames)
        if (value == answer)
            return name;
    return "ok";
}

// Matches exactly, including case: "yes" is found, "Yes" gives nullopt.
std::optional<MsgAnswer> answerNamed(const std::string& name)
{
    for (const auto& [value, answerName] : kAnswerNames)
        if (name == answerName)
            return value;
    return std::nullopt;
}

MsgAnswer defaultAnswer(MsgButtons buttons)
{
    return answersOf(buttons).front();
}

bool offersAnswer(MsgButtons buttons, MsgAnswer answer)
{
    const auto answers = answersOf(buttons);
    return std::find(answers.begin(), answers.end(), answer) != answers.end();
}

std::unique_ptr<MessageBoxService> makeAutomationMessageBox()
{
    return std::make_unique<AutomationMessageBox>();
}

std::unique_ptr<FileOpenDialogService> makeAutomationFileOpenDialog()
{
    return std::make_unique<AutomationFileOpenDialog>();
}

std::unique_ptr<AddressOpenerService> makeAutomationAddressOpener()
{
    return std::make_unique<AutomationAddressOpener>();
}

std::unique_ptr<ClockService> makeSystemClock()
{
    return std::make_unique<SystemClock>();
}

// ---- Generator ----------------------------------------------------------------------------

void RandomGenerator::Randomize(double seed)
{
    // Folds the high word of the seed's bits into the middle of the state.
    const auto bits = std::bit_cast<std::uint64_t>(seed);
    // Only the upper 32 bits of the double count, so seeds that differ solely in the lower half
    // give the same state.
    auto high = static_cast<std::uint32_t>(bits >> 32);
    // Folds the two 16-bit halves into one and moves it to bits 8 to 23. For 1.0 the high word is
    // 0x3FF00000, giving 0x3FF000.
    high = ((high & 0xFFFF) ^ (high >> 16)) << 8;
    // The low byte of the old state survives, so a seed repeats a sequence only if that byte is
    // also the same. To replay one, start from a new generator and seed it.
    state_ = ((state_ & 0xFF0000FF) | (high & 0x00FFFF00)) & kRandomMask;
}

double RandomGenerator::Rnd()
{
    // Unsigned overflow wraps at 2^32, which leaves the low 24 bits correct. From the initial
    // 0x50000 the first state is 0xB49EC3, or 11837123, and Rnd() returns about 0.70555.
    state_ = (state_ * kRandomMultiplier + kRandomIncrement) & kRandomMask;
    return state_ / kRandomRange;
}

// ---- The installed forms ------------------------------------------------------------------

MessageBoxService& messageBox()
{
    return orDefault(installed().messageBox, makeGuiMessageBox);
}

FileOpenDialogService& fileOpenDialog()
{
    return orDefault(installed().fileOpenDialog, makeGuiFileOpenDialog);
}

AddressOpenerService& addressOpener()
{
    return orDefault(installed().addressOpener, makeDesktopAddressOpener);
}

UrlFetcherService& urlFetcher()
{
    // The lambda is needed because a function passed by name loses its default argument, here the
    // fetch limits.
    return orDefault(installed().urlFetcher, [] { return makeHttpUrlFetcher(); });
}

ClockService& clock()
{
    return orDefault(installed().clock, makeSystemClock);
}

// As with the other setters here, passing null empties the slot, and the next use builds the
// default form again.
void setMessageBoxService(std::unique_ptr<MessageBoxService> service)
{
    installed().messageBox = std::move(service);
}

void setFileOpenDialogService(std::unique_ptr<FileOpenDialogService> service)
{
    installed().fileOpenDialog = std::move(service);
}

void setAddressOpenerService(std::unique_ptr<AddressOpenerService> service)
{
    installed().addressOpener = std::move(service);
}

void setUrlFetcherService(std::unique_ptr<UrlFetcherService> service)
{
    installed().urlFetcher = std::move(service);
}

void setClockService(std::unique_ptr<ClockService> service)
{
    installed().clock = std::move(service);
}

// Replaces forms installed earlier, so a test's own form must be set after this call. The URL
// fetcher and the clock stay as they were.
void useAutomationServices()
{
    setMessageBoxService(makeAutomationMessageBox());
    setFileOpenDialogService(makeAutomationFileOpenDialog());
    setAddressOpenerService(makeAutomationAddressOpener());
    setCredentialsService(makeAutomationCredentialsDialog());
    useAutomationProgress();
}

MsgAnswer MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title)
{
    // The default is the first button of the set, so a YesNoCancel box defaults to Yes.
    return messageBox().show(text, buttons, icon, title, defaultAnswer(buttons));
}

MsgAnswer MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title,
                 MsgAnswer defaultButton)
{
    // The default is passed on unchecked; the form must deal with one the buttons do not offer.
    return messageBox().show(text, buttons, icon, title, defaultButton);
}

} // namespace fp
