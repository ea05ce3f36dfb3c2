#include "host/automation/automation_channel.h"

#include "host/automation/automation_request.h"
#include "host/automation/line_io.h"
#include "platform/errors.h"
#include "platform/fd_io.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fphost {

namespace {

constexpr std::chrono::milliseconds kWaitPoll{5};
constexpr const char* kCannotStart = "The automation mode cannot start: ";

} // namespace

AutomationChannel::AutomationChannel(int requestFd, int replyFd, QObject* parent)
    : QObject(parent), requestFd_(requestFd), replyFd_(replyFd)
{
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0)
        throw fp::HostError(std::string(kCannotStart) + std::strerror(errno) + ".");
}

AutomationChannel::~AutomationChannel()
{
    stop();
    if (reader_.joinable())
        reader_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

void AutomationChannel::start(Receiver receiver)
{
    receiver_ = std::move(receiver);
    reader_ = std::thread([this] { readRequests(); });
}

void AutomationChannel::readRequests()
{
    LineReader input(requestFd_, stopPipe_[0], kMaxRequestBytes + 1);
    while (auto line = input.next()) {
        if (!handOver([this, line = std::move(*line)] { waiting_ = !receiver_.line(line); }))
            return;
        // A request that waits lets the event loop run freely in between: the browser engine
        // makes no progress inside a nested loop.
        while (waiting_) {
            std::this_thread::sleep_for(kWaitPoll);
            if (!handOver([this] { waiting_ = !receiver_.resume(); }))
                return;
        }
    }
    handOver([this] { receiver_.end(); });
}

bool AutomationChannel::handOver(std::function<void()> task)
{
    std::unique_lock lock(mutex_);
    if (stopping_)
        return false;
    taskPending_ = true;
    // Posted under the lock: the channel cannot be past stop() meanwhile.
    QMetaObject::invokeMethod(this, [this, task = std::move(task)] {
        task();
        taskDone();
    }, Qt::QueuedConnection);
    taskDone_.wait(lock, [this] { return !taskPending_ || stopping_; });
    return !stopping_;
}

void AutomationChannel::taskDone()
{
    std::lock_guard lock(mutex_);
    taskPending_ = false;
    taskDone_.notify_all();
}

void AutomationChannel::stop()
{
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    stopping_ = true;
    taskDone_.notify_all();
    const char wake = 0;
    while (::write(stopPipe_[1], &wake, 1) < 0 && errno == EINTR) {
    }
}

void AutomationChannel::writeLine(const std::string& line)
{
    // A driver that went away reads no more replies; the request has run all the same.
    fp::writeAll(replyFd_, line + "\n");
}

} // namespace fphost
