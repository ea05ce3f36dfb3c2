#pragma once
// Every network call runs off the calling thread, so that the window never freezes on the
// network: the caller waits, and after half a second a progress dialog names the address and
// offers Cancel while the window keeps painting (in automation a "progress" event is recorded
// instead). Cancel, or the call's time limit passing, fails the call as a time-out.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace fp {

inline constexpr std::chrono::milliseconds kProgressDelay{500};

// Runs `call` on a worker thread and waits for it. `call` must own everything it touches: after
// Cancel or the time limit it runs on by itself and its outcome is dropped. Raises what `call`
// raised, or fp::FetchError naming the address on Cancel or time-out.
void runNetworkCall(const std::string& address, std::chrono::milliseconds limit, std::function<void()> call);

template <typename T>
T networkCall(const std::string& address, std::chrono::milliseconds limit, std::function<T()> call)
{
    auto result = std::make_shared<std::optional<T>>();
    runNetworkCall(address, limit, [result, call = std::move(call)] { *result = call(); });
    return std::move(**result);
}

// From inside a network call: runs `task` on the thread that waits for the call (a question to
// the user needs the window's thread) and returns when it is done. Outside a call it runs at once.
void onWaitingThread(const std::function<void()>& task);

// From inside a network call: whether its caller gave it up (Cancel or the time limit), so that
// it must not start anything the caller was told did not happen. False outside a call.
bool callGivenUp();

// Whether this thread is waiting for a network call now: the window's events that run meanwhile
// must not start calls of their own, which would queue behind it.
bool waitingForNetwork();

// The message a call that was cancelled or took too long fails with.
std::string timedOutMessage(const std::string& address);

// Records a "progress" event instead of showing the dialog (the automation mode).
void useAutomationProgress();

} // namespace fp
