/*
 * Pins down when a sink is called: in order of connecting, for as long as its Connection holds it,
 * and not after a release, even one made in the middle of an event.
 */
#include "platform/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fp {
namespace {

TEST(Signal, DeliversToConnectedSinksInOrderUntilReleased)
{
    Signal<int> source;
    std::vector<std::string> calls;
    EXPECT_FALSE(source.hasSinks());
    Connection first = source.connect([&](int v) { calls.push_back("first " + std::to_string(v)); });
    Connection second = source.connect([&](int v) { calls.push_back("second " + std::to_string(v)); });
    EXPECT_TRUE(source.hasSinks());
    source.raise(1);
    first.reset();
    EXPECT_FALSE(first.connected());
    source.raise(2);
    {
        // Released at the closing brace, so the event raised with 4 reaches the second sink alone.
        Connection scoped = source.connect([&](int v) { calls.push_back("scoped " + std::to_string(v)); });
        source.raise(3);
    }
    source.raise(4);
    second.reset();
    EXPECT_FALSE(source.hasSinks());
    source.raise(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "second 2", "second 3", "scoped 3",
                                               "second 4"}));
}

TEST(Signal, SinkReleasedDuringTheEventIsNotCalledAfterwards)
{
    // The reference argument lets a sink's change reach the variable of whoever raised the event.
    Signal<bool&> source;
    Connection later;
    bool laterCalled = false;
    Connection first = source.connect([&](bool& cancel) {
        cancel = true;
        // By now raise holds its own pointer to both sinks. This release leaves that pointer as
        // the only owner, so the use count is 1 and the sink is skipped.
        later.reset();
    });
    later = source.connect([&](bool&) { laterCalled = true; });
    bool cancel = false;
    source.raise(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(laterCalled);
}

TEST(Signal, ConnectionOutlivingItsSourceIsHarmless)
{
    Connection connection;
    {
        Signal<> source;
        connection = source.connect([] {});
    }
    EXPECT_TRUE(connection.connected());
    connection.reset();
    EXPECT_FALSE(connection.connected());
}

} // namespace
} // namespace fp
