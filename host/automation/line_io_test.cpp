/*
 * Runs LineReader over real descriptors: a temporary file for the cutting and ending of lines, and
 * pipes for a stop that arrives while no input does. The pipes close themselves, so a failed
 * assertion leaks no pipe descriptor.
 */
#include "host/automation/line_io.h"
#include "platform/fd_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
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
        // The -1 keeps the destructor from closing a number that may since belong to another
        // descriptor.
        fds[0] = -1;
    }
    void closeWrite()
    {
        if (fds[1] >= 0)
            ::close(fds[1]);
        fds[1] = -1;
    }
    void write(const std::string& bytes) const { ASSERT_TRUE(fp::writeAll(fds[1], bytes)); }
    int fds[2] = {-1, -1};
};

TEST(LineReader, GivesEachLineCutToItsKeepAndTheLastOneWithoutItsEnd)
{
    FILE* input = std::tmpfile();
    ASSERT_NE(input, nullptr);
    // Longer than both the keep and one read chunk, so the cut and the dropping of the tail, "y"
    // included, span several reads.
    const std::string longLine(200000, 'x');
    ASSERT_TRUE(fp::writeAll(::fileno(input), "a\n\nbb\r\n" + longLine + "y\nlast"));
    ::lseek(::fileno(input), 0, SEEK_SET);
    Pipe stop;
    LineReader reader(::fileno(input), stop.fds[0], 100000);
    EXPECT_EQ(reader.next(), "a");
    EXPECT_EQ(reader.next(), "");
    EXPECT_EQ(reader.next(), "bb\r");
    EXPECT_EQ(reader.next(), std::string(100000, 'x'));
    EXPECT_EQ(reader.next(), "last");
    EXPECT_EQ(reader.next(), std::nullopt);
    // Asked again, the end must still be the end.
    EXPECT_EQ(reader.next(), std::nullopt);
    std::fclose(input);
}

TEST(LineReader, TheStopEndsAWaitForInputThatNeverComes)
{
    Pipe input, stop;
    // Differs from nullopt, so the check below proves that the thread assigned its result.
    std::optional<std::string> got = "not yet";
    std::thread reading([&] {
        LineReader reader(input.fds[0], stop.fds[0], 100);
        got = reader.next();
    });
    stop.write("x");
    reading.join();
    EXPECT_EQ(got, std::nullopt);
}

} // namespace
} // namespace fphost
