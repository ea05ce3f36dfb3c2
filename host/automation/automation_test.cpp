#include "host/automation/automation.h"

#include "host/automation/automation_test_support.h"
#include "host/automation/line_io.h"
#include "host/window/main_window.h"
#include "platform/automation.h"
#include "platform/fd_io.h"
#include "platform/qt_test_app.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace fphost {
namespace {

using automation_support::Pipe;
using automation_support::runEventLoopUntilEnded;

using nlohmann::json;

constexpr int kRounds = 400;

json readReply(int fd)
{
    LineReader replies(fd, -1, 4096);
    const auto line = replies.next();
    return line ? json::parse(*line) : json();
}

class AutomationServerTest : public ::testing::Test {
protected:
    void SetUp() override { fp::useAutomationServices(); }

    fp::testing::ApplicationRunning running_;
};

// The window (and the server with it) goes away right after the quit, while a request is
// waiting for the GUI thread, or while the reading thread waits for input: the thread must
// be done with the server before it is gone, and the destruction must not wait forever.
TEST_F(AutomationServerTest, TheServerCanGoAwayWhateverItsReadingThreadIsDoing)
{
    const char* quitting[] = {R"({"cmd":"quit"})", R"({"cmd":"bars.click","bar":"","path":["&File","E&xit"]})"};
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Pipe requests, replies;
        auto window = std::make_unique<MainWindow>(
            std::make_shared<HostApplication>(kDefaultVersion, std::make_shared<HostCommandBars>()));
        (new AutomationServer(*window, requests.fds[0], replies.fds[1]))->start(nullptr);
        switch (round % 4) {
        case 0:
        case 1:
            ASSERT_TRUE(fp::writeAll(requests.fds[1], std::string(quitting[round % 2]) + "\n{\"cmd\":\"host\"}\n"));
            ASSERT_EQ(runEventLoopUntilEnded(), 0);
            window.reset();
            EXPECT_EQ(readReply(replies.fds[0]), json({{"ok", true}, {"events", json::array()}}));
            break;
        case 2:
            ASSERT_TRUE(fp::writeAll(requests.fds[1], "{\"cmd\":\"host\"}\n"));
            window.reset();
            break;
        case 3:
            window.reset();
            break;
        }
        fp::automation::takeEvents();
    }
}

} // namespace
} // namespace fphost
