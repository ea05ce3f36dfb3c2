#include "host/automation/automation_channel.h"

#include "host/automation/automation_test_support.h"
#include "host/automation/line_io.h"
#include "platform/fd_io.h"
#include "platform/qt_test_app.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fphost {
namespace {

using automation_support::Pipe;
using automation_support::runEventLoopUntilEnded;

constexpr int kPollsOfTheWaitingRequest = 3;
// Long enough for a reading thread woken by the stop to hand something over.
constexpr int kSettleMilliseconds = 200;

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
    ASSERT_EQ(runEventLoopUntilEnded(), 0);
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
