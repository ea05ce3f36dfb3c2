/*
 * Raises real signals in the test process and counts the requests that come out of the event loop.
 */
#include "host/stop_signals.h"

#include "platform/qt_test_app.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <csignal>

namespace fphost {
namespace {

constexpr int kMostRounds = 500;

int requestsAfter(StopSignals& stops, std::initializer_list<int> sent)
{
    int requests = 0;
    QObject::connect(&stops, &StopSignals::stopRequested, [&] { ++requests; });
    for (const int signal : sent)
        std::raise(signal);
    // Also ends after kMostRounds rounds, for a request that does not come.
    for (int round = 0; round < kMostRounds && requests == 0; ++round)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // One more pass, so that a surplus second request would be counted.
    QCoreApplication::processEvents();
    return requests;
}

bool handledByDefault(int signal)
{
    // With a null new action, sigaction just reports the current one.
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

TEST(StopSignals, TermAndIntBecomeOneRequestOnTheGuiThreadInsteadOfEndingTheProcess)
{
    fp::testing::testApplication();
    {
        StopSignals stops;
        EXPECT_EQ(requestsAfter(stops, {SIGTERM}), 1);
    }
    {
        StopSignals stops;
        // Each raise returns after its handler ran, so three bytes wait before the loop starts.
        EXPECT_EQ(requestsAfter(stops, {SIGINT, SIGTERM, SIGINT}), 1);
    }
    EXPECT_TRUE(handledByDefault(SIGTERM));
    EXPECT_TRUE(handledByDefault(SIGINT));
}

} // namespace
} // namespace fphost
