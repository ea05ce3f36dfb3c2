/*
 * Runs writeAll against real pipes, once with a reader that keeps interrupting the writer and once
 * with no reader at all. Signal handling belongs to the whole process, so each test puts back what
 * it replaced.
 */
#include "platform/fd_io.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace fp {
namespace {

// Does nothing, yet must exist: an ignored signal would not interrupt a write, and the default
// action would end the process.
void noteSignal(int) {}

TEST(WriteAll, EveryByteArrivesThoughSignalsInterruptTheWrites)
{
    struct sigaction interrupting {};
    interrupting.sa_handler = noteSignal; // no SA_RESTART: a blocked write fails with EINTR
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &interrupting, &previous), 0);

    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // Far more than a pipe normally holds, so the writer has to block again and again.
    std::string bytes(4 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    std::atomic<bool> whole{false};
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        whole = writeAll(fds[1], bytes);
        writing = false;
        ::close(fds[1]);
    });
    std::string received;
    char chunk[4096];
    for (;;) {
        if (writing)
            ::pthread_kill(writer.native_handle(), SIGUSR1);
        const ssize_t got = ::read(fds[0], chunk, sizeof chunk);
        // Read gives 0 once the writer has closed its end, which is how the loop learns that it is
        // done.
        if (got <= 0)
            break;
        received.append(chunk, static_cast<std::size_t>(got));
    }
    writer.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_TRUE(whole);
    EXPECT_EQ(received.size(), bytes.size());
    EXPECT_TRUE(received == bytes);
    ::close(fds[0]);
}

TEST(WriteAll, AWriteToAPipeWithoutReaderFailsWithItsError)
{
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ::close(fds[0]);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_FALSE(writeAll(fds[1], "lost"));
    EXPECT_EQ(errno, EPIPE);
    std::signal(SIGPIPE, previous);
    ::close(fds[1]);
}

} // namespace
} // namespace fp
