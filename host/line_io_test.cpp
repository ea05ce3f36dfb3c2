/*
 * Exercises LineReader and writeAll on real descriptors: a temporary file for cutting lines, pipes
 * for the calls that block. Pipe owns both of its ends and closes whichever are still open, so a
 * test can close one early to give the other side its end of input. Each pipe test runs the
 * blocking call on a second thread while the test's own thread acts on the other end, and joins
 * before it checks results.
 */
#include "host/line_io.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace fphost {
namespace {

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (fds[0] >= 0)
            ::close(fds[0]);
        fds[0] = -1;
    }
    void closeWrite()
    {
        if (fds[1] >= 0)
            ::close(fds[1]);
        fds[1] = -1;
    }
    void write(const std::string& bytes) const { ASSERT_TRUE(writeAll(fds[1], bytes)); }
    int fds[2] = {-1, -1};
};

TEST(LineReader, GivesEachLineCutToItsKeepAndTheLastOneWithoutItsEnd)
{
    FILE* input = std::tmpfile();
    ASSERT_NE(input, nullptr);
    // Twice the keep of 100000: the first half comes back, and the rest, with the "y" before the
    // line's end, must be dropped so that the next call gives "last".
    const std::string longLine(200000, 'x');
    // Writing leaves the file offset at the end, so the seek must come before the reader starts.
    ASSERT_TRUE(writeAll(::fileno(input), "a\n\nbb\r\n" + longLine + "y\nlast"));
    ::lseek(::fileno(input), 0, SEEK_SET);
    Pipe stop;
    LineReader reader(::fileno(input), stop.fds[0], 100000);
    EXPECT_EQ(reader.next(), "a");
    EXPECT_EQ(reader.next(), "");
    EXPECT_EQ(reader.next(), "bb\r");
    EXPECT_EQ(reader.next(), std::string(100000, 'x'));
    EXPECT_EQ(reader.next(), "last");
    EXPECT_EQ(reader.next(), std::nullopt);
    EXPECT_EQ(reader.next(), std::nullopt);
    std::fclose(input);
}

TEST(LineReader, TheStopEndsAWaitForInputThatNeverComes)
{
    Pipe input, stop;
    std::optional<std::string> got = "not yet";
    std::thread reading([&] {
        LineReader reader(input.fds[0], stop.fds[0], 100);
        got = reader.next();
    });
    // The input's write end stays open, so no end of file can wake the reader. The byte waits in
    // the pipe even if the thread has not begun to read.
    stop.write("x");
    reading.join();
    EXPECT_EQ(got, std::nullopt);
}

void noteSignal(int) {}

TEST(WriteAll, EveryByteArrivesThoughSignalsInterruptTheWrites)
{
    struct sigaction interrupting {};
    interrupting.sa_handler = noteSignal; // no SA_RESTART: a blocked write fails with EINTR
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &interrupting, &previous), 0);

    Pipe pipe;
    // Far more than a pipe holds by default, so the writer has to block while this thread drains
    // it.
    std::string bytes(4 * 1024 * 1024, '\0');
    // The pattern repeats every 251 bytes, which does not divide the 4096-byte chunk, so a chunk
    // lost or repeated shifts what follows.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    std::atomic<bool> whole{false};
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        whole = writeAll(pipe.fds[1], bytes);
        // Cleared before the write end closes: the signals stop, then the read of 0 bytes ends the
        // loop. The thread's handle stays valid until the join.
        writing = false;
        pipe.closeWrite();
    });
    std::string received;
    char chunk[4096];
    for (;;) {
        if (writing)
            ::pthread_kill(writer.native_handle(), SIGUSR1);
        const ssize_t got = ::read(pipe.fds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        received.append(chunk, static_cast<std::size_t>(got));
    }
    writer.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_TRUE(whole);
    EXPECT_EQ(received.size(), bytes.size());
    EXPECT_TRUE(received == bytes);
}

} // namespace
} // namespace fphost
