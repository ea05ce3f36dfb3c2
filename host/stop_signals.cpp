/*
 * Turns a signal into a Qt signal through a pipe: the handler writes a byte, the notifier wakes
 * the event loop, and drain empties the pipe and emits once.
 */
#include "host/stop_signals.h"

#include "platform/errors.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace fphost {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

// Global because a signal handler gets no context pointer.
int signalPipe[2] = {-1, -1};

void noteStopSignal(int)
{
    // write may change errno under the code that was interrupted, so it is put back.
    const int saved = errno;
    const char signalled = 1;
    // A full pipe already holds a request that is not handled yet.
    [[maybe_unused]] const auto ignored = ::write(signalPipe[1], &signalled, 1);
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
    // Non-blocking at both ends: the handler must not wait on a full pipe, nor drain on an empty
    // one.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw fp::HostError(std::string("The stop signals cannot be handled: ") + std::strerror(errno) + ".");
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::drain);
    // Last, when the pipe is ready to be written to.
    setHandler(noteStopSignal);
}

StopSignals::~StopSignals()
{
    // First, so that a later signal does not write to a closed descriptor.
    setHandler(SIG_DFL);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void StopSignals::drain()
{
    char signalled[64];
    while (::read(signalPipe[0], signalled, sizeof signalled) > 0) {
    }
    emit stopRequested();
}

} // namespace fphost
