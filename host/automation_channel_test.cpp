#include "host/automation_channel.h"

#include "host/line_io.h"
#include "platform/fd_io.h"
#include "platform/qt_test_app.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fphost {
namespace {

constexpr int kHungMilliseconds = 20000;
constexpr int kPollsOfTheWaitingRequest = 3;
// Long enough for a reading thread woken by the stop to hand something over.
constexpr int kSettleMilliseconds = 200;

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe()
    {
        closeWriting();
        ::close(fds[0]);
    }
    void closeWriting()
    {
        if (fds[1] >= 0)
            ::close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

// Runs the event loop until the receiver ends it; 1 when it never does.
int runUntilTheInputEnds()
{
    QTimer hung;
    hung.setSingleShot(true);
    QObject::connect(&hung, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    hung.start(kHungMilliseconds);
    return QCoreApplication::exec();
}

class AutomationChannelTest : public ::testing::Test {
protected:
    fp::testing::ApplicationRunning running_;
    Pipe requests_, replies_;
};

// A request that waits is resumed until it is answered, and only then is the next line read and
// handed over; the end of the input comes after the last answer. Each runs on the GUI thread.
TEST_F(AutomationChannelTest, HandsOverOneLineAtATimeAndResumesTheOneThatWaits)
{
    std::vector<std::string> seen;
    int polls = 0;
    bool allOnTheGuiThread = true;
    auto onGuiThread = [&] { allOnTheGuiThread = allOnTheGuiThread && QThread::currentThread() == qApp->thread(); };
    AutomationChannel channel(requests_.fds[0], replies_.fds[1], nullptr);
    channel.start({[&](const std::string& line) {
                       onGuiThread();
                       seen.push_back("line " + line);
                       return line != "waits";
                   },
                   [&] {
                       onGuiThread();
                       seen.push_back("resume");
                       return ++polls == kPollsOfTheWaitingRequest;
                   },
                   [&] {
                       onGuiThread();
                       seen.push_back("end");
                       QCoreApplication::exit(0);
                   }});
    ASSERT_TRUE(fp::writeAll(requests_.fds[1], "waits\nnext\n"));
    requests_.closeWriting();
    ASSERT_EQ(runUntilTheInputEnds(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"line waits", "resume", "resume", "resume", "line next", "end"}));
    EXPECT_TRUE(allOnTheGuiThread);

    channel.writeLine("{\"ok\":true}");
    LineReader replies(replies_.fds[0], -1, 4096);
    EXPECT_EQ(replies.next(), std::optional<std::string>("{\"ok\":true}"));
}

// Stopped while its reading thread waits for input, as when the server goes away, the channel
// hands over not even the end of the input.
TEST_F(AutomationChannelTest, StoppedWhileWaitingForInputItHandsNothingOver)
{
    std::vector<std::string> seen;
    AutomationChannel channel(requests_.fds[0], replies_.fds[1], nullptr);
    channel.start({[&](const std::string& line) {
                       seen.push_back(line);
                       return true;
                   },
                   [] { return true; }, [&] { seen.push_back("end"); }});
    channel.stop();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kSettleMilliseconds)
        QCoreApplication::processEvents();
    EXPECT_EQ(seen, std::vector<std::string>{});
}

} // namespace
} // namespace fphost
