/*
 * Moves a blocking call to a shared background thread while the asking thread waits for it in
 * short steps. runNetworkCall creates a PendingCall, posts the work to the current CallRunner and
 * loops until the work is done, cancelled or out of time. Requests also go the other way:
 * onWaitingThread, called from inside the work, leaves a task in the PendingCall, which the
 * waiting loop picks up and runs. Giving up retires the runner, and an exception from finished
 * work is rethrown in the caller.
 */
#include "platform/network_wait.h"

#include "platform/automation.h"
#include "platform/errors.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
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
    // Guards the fields below. Both sides wait on `changed`: the caller for `done` or a task, the
    // worker for `taskDone` or `abandoned`.
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool abandoned = false;
    std::exception_ptr error;
    const std::function<void()>* task = nullptr;
    // Stays true with `task` still set until the worker wakes, which keeps the waiting loop from
    // running the same task twice.
    bool taskDone = false;
};

thread_local PendingCall* currentCall = nullptr;
// A count and not a flag, since a task or window event run during one wait can start another on
// this thread: when the inner one ends, 2 goes back to 1 and the outer still counts.
thread_local int callsWaitedFor = 0;

// Counts the calls this thread waits for, however the wait ends.
struct WaitingForCall {
    WaitingForCall() { ++callsWaitedFor; }
    ~WaitingForCall() { --callsWaitedFor; }
    WaitingForCall(const WaitingForCall&) = delete;
    WaitingForCall& operator=(const WaitingForCall&) = delete;
};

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
    // The delay has already passed in runNetworkCall; the dialog's own would add to it.
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->show();
    return dialog;
}

// Runs the calls one after another on one thread, so that a call costs no thread of its own. A
// runner whose call was given up is retired: it ends after that call, and the next calls get a
// new runner, so that a call left running never holds up the next.
class CallRunner {
public:
    static std::shared_ptr<CallRunner> start()
    {
        auto runner = std::shared_ptr<CallRunner>(new CallRunner);
        // The thread's copy of the pointer keeps the runner alive until run() returns, even after
        // Runners has let go of it.
        std::thread([runner] { runner->run(); }).detach();
        return runner;
    }

    void post(std::function<void()> job)
    {
        {
            std::lock_guard guard(lock_);
            jobs_.push_back(std::move(job));
        }
        changed_.notify_one();
    }

    void retire()
    {
        {
            std::lock_guard guard(lock_);
            retired_ = true;
        }
        changed_.notify_one();
    }

private:
    CallRunner() = default;

    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(lock_);
                changed_.wait(lock, [this] { return !jobs_.empty() || retired_; });
                // Retirement ends the loop once the queue is empty, so calls already queued still
                // run.
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs without lock_, so that post() and retire() need not wait for a long call. An
            // exception leaving a job would end the program; startWorker's jobs catch what the
            // call throws.
            job();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool retired_ = false;
};

struct Runners {
    std::mutex lock;
    std::shared_ptr<CallRunner> current;
};

Runners& runners()
{
    static auto* instance = new Runners; // never destroyed: a retired runner may still be running at exit
    return *instance;
}

std::shared_ptr<CallRunner> currentRunner()
{
    std::lock_guard guard(runners().lock);
    if (!runners().current)
        runners().current = CallRunner::start();
    return runners().current;
}

void retireRunner(const std::shared_ptr<CallRunner>& runner)
{
    std::lock_guard guard(runners().lock);
    runner->retire();
    // Two calls queued on one runner can both time out; the second must not drop the new runner
    // that has replaced it.
    if (runners().current == runner)
        runners().current.reset();
}

void startWorker(const std::shared_ptr<PendingCall>& pending, const std::shared_ptr<CallRunner>& runner,
                 std::function<void()> call)
{
    runner->post([pending, call = std::move(call)] {
        currentCall = pending.get();
        std::exception_ptr error;
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        currentCall = nullptr;
        {
            // Publishing under the lock makes the error, and the result that networkCall's lambda
            // stored, visible to the caller once it sees `done`.
            std::lock_guard guard(pending->lock);
            pending->error = error;
            pending->done = true;
        }
        pending->changed.notify_all();
    });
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
    const WaitingForCall waiting;
    auto pending = std::make_shared<PendingCall>();
    const auto runner = currentRunner();
    startWorker(pending, runner, std::move(call));
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Time spent queued behind another call counts too. With a limit of 2000 ms, a task that takes
    // 5000 ms moves the deadline to 7000 ms after start, while the progress delay is still
    // measured from start.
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
            lock.unlock();
            retireRunner(runner);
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
            // The worker needs this lock to report its end or hand over a task, so it is not held
            // while window events run.
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(kPoll.count()));
            lock.lock();
        }
        // A notification sent while events were processed is missed, which delays the next look by
        // about 10 ms.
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
    // Tests `taskDone` and not `abandoned`: a task that ran counts as done even if the caller gave
    // up before this thread woke.
    if (!pending->taskDone)
        throw FetchError("The call was given up.");
}

bool waitingForNetwork()
{
    return callsWaitedFor > 0;
}

bool callGivenUp()
{
    PendingCall* pending = currentCall;
    if (!pending)
        return false;
    std::lock_guard guard(pending->lock);
    return pending->abandoned;
}

} // namespace fp
