#include "platform/network_wait.h"

#include "platform/automation.h"
#include "platform/errors.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace fp {

namespace {

constexpr const char* kProgressTitle = "fphost";
constexpr const char* kProgressText = "Waiting for ";
constexpr const char* kCancelCaption = "Cancel";
constexpr const char* kTimedOut = " did not answer in time.";
constexpr std::chrono::milliseconds kPoll{10};

std::atomic<bool> recordProgress{false};

// What the caller and the worker share; the worker keeps it alive after the caller left.
struct PendingCall {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool abandoned = false;
    std::exception_ptr error;
    const std::function<void()>* task = nullptr;
    bool taskDone = false;
};

thread_local PendingCall* currentCall = nullptr;

bool onWindowThread()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

std::unique_ptr<QProgressDialog> showProgress(const std::string& address)
{
    auto dialog = std::make_unique<QProgressDialog>(QString::fromStdString(kProgressText + address),
                                                    QString::fromUtf8(kCancelCaption), 0, 0);
    dialog->setObjectName(QStringLiteral("NetworkProgress"));
    dialog->setWindowTitle(QString::fromUtf8(kProgressTitle));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->show();
    return dialog;
}

void startWorker(const std::shared_ptr<PendingCall>& pending, std::function<void()> call)
{
    std::thread([pending, call = std::move(call)] {
        currentCall = pending.get();
        std::exception_ptr error;
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        currentCall = nullptr;
        {
            std::lock_guard guard(pending->lock);
            pending->error = error;
            pending->done = true;
        }
        pending->changed.notify_all();
    }).detach();
}

} // namespace

std::string timedOutMessage(const std::string& address)
{
    return address + kTimedOut;
}

void useAutomationProgress()
{
    recordProgress = true;
}

void runNetworkCall(const std::string& address, std::chrono::milliseconds limit, std::function<void()> call)
{
    auto pending = std::make_shared<PendingCall>();
    startWorker(pending, std::move(call));
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto deadline = start + limit;
    bool progressTold = false;
    std::unique_ptr<QProgressDialog> dialog;
    std::unique_lock lock(pending->lock);
    while (!pending->done) {
        if (pending->task && !pending->taskDone) {
            const auto* task = pending->task;
            const auto asked = Clock::now();
            lock.unlock();
            (*task)();
            lock.lock();
            deadline += Clock::now() - asked; // time spent answering is not the server's
            pending->taskDone = true;
            pending->changed.notify_all();
            continue;
        }
        const auto now = Clock::now();
        if (now >= deadline || (dialog && dialog->wasCanceled())) {
            pending->abandoned = true;
            pending->changed.notify_all();
            throw FetchError(timedOutMessage(address));
        }
        if (!progressTold && now - start >= kProgressDelay) {
            progressTold = true;
            if (recordProgress)
                automation::recordEvent({{"type", "progress"}, {"address", address}});
            else if (onWindowThread())
                dialog = showProgress(address);
        }
        if (dialog) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(kPoll.count()));
            lock.lock();
        }
        pending->changed.wait_for(lock, kPoll);
    }
    if (pending->error)
        std::rethrow_exception(pending->error);
}

void onWaitingThread(const std::function<void()>& task)
{
    PendingCall* pending = currentCall;
    if (!pending) {
        task();
        return;
    }
    std::unique_lock lock(pending->lock);
    pending->task = &task;
    pending->taskDone = false;
    pending->changed.notify_all();
    pending->changed.wait(lock, [pending] { return pending->taskDone || pending->abandoned; });
    pending->task = nullptr;
    if (!pending->taskDone)
        throw FetchError("The call was given up.");
}

} // namespace fp
