/*
 * Exercises the network calls and the address rules of the HTTP layer against sockets on the
 * loopback address, so no outside server is needed. One helper server leaves its clients
 * unanswered, the other takes its client late; the timing tests set their limits against these and
 * compare elapsed time, error text and the bytes that arrived. The calls are made from the test's
 * own thread while a timer or a server thread acts alongside. The last test sends nothing and
 * checks parsing, resolving and the origin rules on addresses alone.
 */
#include "platform/errors.h"
#include "platform/http.h"
#include "platform/loopback_test.h"
#include "platform/qt_test_app.h"

#include <gtest/gtest.h>

#include <QProgressDialog>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace fp {
namespace {

using namespace std::chrono_literals;

// A socket listening on a free loopback port; `url` becomes the address of `path` there.
int listenOnLoopback(std::string& url, const std::string& path)
{
    // The kernel completes connections to a listening socket before anyone calls accept, so a
    // client can connect and send although no server code is running yet.
    const auto listener = testing::listenOnLoopback(4);
    url = "http://127.0.0.1:" + std::to_string(listener.port) + path;
    return listener.socket;
}

// Takes connections into the kernel's backlog and never answers.
class SilentServer {
public:
    SilentServer()
    {
        // Called in the body, not in the initialiser list: url_ is declared after socket_ and
        // would not be constructed yet while socket_ is being initialised.
        socket_ = listenOnLoopback(url_, "/web/");
    }
    ~SilentServer() { ::close(socket_); }
    const std::string& url() const { return url_; }

private:
    int socket_ = -1;
    std::string url_;
};

// Gives the text of the failure, or an empty string when the call succeeds, so a comparison with a
// message also fails on an unexpected success. CallFailed is caught here too, being a FetchError.
std::string failureOf(const std::string& url, const FetchLimits& limits)
{
    try {
        http::send(http::parseAddress(url), {}, limits);
    } catch (const FetchError& e) {
        return e.what();
    }
    return {};
}

TEST(NetworkCall, AfterHalfASecondCancelInTheProgressDialogFailsTheCallAsATimeOut)
{
    // Qt needs its application object before a timer can fire or a widget can be shown.
    testing::testApplication();
    SilentServer server;
    FetchLimits limits;
    // Far above the five seconds allowed below, so a call that ends within them was ended by
    // Cancel and not by its own limit.
    limits.totalTimeout = 20s;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration shownAfter{};
    QString label;
    int ticksWhileShown = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The dialog is made inside the call, out of the test's reach, so it is looked for among
        // the top-level windows by its object name.
        for (auto* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (!dialog || !dialog->isVisible() || dialog->objectName() != "NetworkProgress")
                continue;
            // The empty label marks the first sighting; later ticks leave the recorded time alone.
            if (label.isEmpty()) {
                shownAfter = std::chrono::steady_clock::now() - start;
                label = dialog->labelText();
            }
            // The window's events keep being handled while the call waits; Cancel after a few.
            if (++ticksWhileShown == 5)
                dialog->cancel();
        }
    });
    poll.start();
    const std::string failure = failureOf(server.url(), limits);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(failure, server.url() + " did not answer in time.");
    EXPECT_EQ(label.toStdString(), "Waiting for " + server.url());
    // The time is taken at the first tick that saw the dialog, so it may be a little late but not
    // early. Without a dialog it stays zero and fails here.
    EXPECT_GE(shownAfter, 500ms);
    EXPECT_LT(took, 5s);
    EXPECT_GE(ticksWhileShown, 5);
}

TEST(NetworkCall, ACallGivenUpDoesNotHoldUpTheNext)
{
    SilentServer server;
    FetchLimits limits;
    limits.totalTimeout = 300ms; // the stuck call itself runs on until its read time-out, a second
    EXPECT_EQ(failureOf(server.url(), limits), server.url() + " did not answer in time.");
    const auto start = std::chrono::steady_clock::now();
    // Nothing is expected to listen on port 1, so the connection is refused at once and the time
    // measured is what the call spent waiting for other things.
    const std::string refused = failureOf("http://127.0.0.1:1/web/", limits);
    EXPECT_NE(refused.find("http://127.0.0.1:1/web/ cannot be reached"), std::string::npos) << refused;
    // The abandoned call reads for up to a second, of which 300 ms are gone; a call queued behind
    // it would wait about 700 ms and miss this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 600ms);
}

// Takes its one connection only after a while, as a busy server does, then reads one request
// and keeps what came of its body; asks for the body when the request waits to be asked.
class LateServer {
public:
    explicit LateServer(std::chrono::milliseconds late)
    {
        // The socket listens before the thread starts, so a client can connect while the thread
        // still sleeps.
        socket_ = listenOnLoopback(url_, "/web/page.htm");
        thread_ = std::thread([this, late] { serve(late); });
    }
    ~LateServer()
    {
        // body() may have joined the thread already. Destroying a thread that is still joinable
        // would end the program.
        if (thread_.joinable())
            thread_.join();
        ::close(socket_);
    }
    const std::string& url() const { return url_; }
    // What the server got of the body, once it is done with the request.
    std::string body()
    {
        // The join makes body_ complete before it is read. Call this once: joining a second time
        // throws.
        thread_.join();
        return body_;
    }

private:
    void serve(std::chrono::milliseconds late)
    {
        std::this_thread::sleep_for(late);
        const int client = ::accept(socket_, nullptr, nullptr);
        // A read gives up after two seconds, so the thread ends even if the client keeps its
        // connection open.
        timeval wait{2, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::string got;
        char block[4096];
        ssize_t n = 0;
        // The blank line that ends the headers may be split over two reads, so everything received
        // so far is searched again.
        while (got.find("\r\n\r\n") == std::string::npos && (n = ::recv(client, block, sizeof block, 0)) > 0)
            got.append(block, static_cast<std::size_t>(n));
        const auto headersEnd = got.find("\r\n\r\n");
        if (headersEnd != std::string::npos) {
            // Body bytes can arrive together with the headers; they start after the four
            // characters of the blank line.
            body_ = got.substr(headersEnd + 4);
            // 25 is the length of the interim answer without its terminating zero. MSG_NOSIGNAL
            // turns a client that has left into an error, where a SIGPIPE would end the test
            // program.
            if (got.find("Expect: 100-continue") != std::string::npos)
                ::send(client, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
            while ((n = ::recv(client, block, sizeof block, 0)) > 0)
                body_.append(block, static_cast<std::size_t>(n));
        }
        ::close(client);
    }

    int socket_ = -1;
    std::string url_;
    std::string body_;
    std::thread thread_;
};

TEST(NetworkCall, APutGivenUpSendsNoBodyAfterwards)
{
    // The caller leaves at 300 ms and the server wakes at 600 ms, while the abandoned request
    // still waits under its one-second read limit. The server's 100 Continue thus reaches a call
    // already given up, which must then hold back the body.
    LateServer server(600ms);
    FetchLimits limits;
    limits.totalTimeout = 300ms;
    http::Request request;
    request.method = "PUT";
    request.body = "<p>new bytes</p>";
    try {
        http::send(http::parseAddress(server.url()), request, limits);
        ADD_FAILURE() << "the PUT did not time out";
    } catch (const http::CallFailed& e) {
        EXPECT_EQ(e.failure(), http::Failure::NoAnswerInTime);
    }
    EXPECT_EQ(server.body(), "");
}

TEST(HttpAddresses, LoopbackHostsAndTheRedirectsThatAreFollowed)
{
    for (const std::string host : {"127.0.0.1", "127.3.4.5", "localhost", "::1"})
        EXPECT_TRUE(http::isLoopbackHost(host)) << host;
    for (const std::string host : {"128.0.0.1", "example.test", "10.0.0.1", "::2", "localhost.example.test", ""})
        EXPECT_FALSE(http::isLoopbackHost(host)) << host;
    const auto secure = http::parseAddress("https://example.test/a");
    const auto plain = http::parseAddress("http://example.test/a");
    EXPECT_TRUE(http::mayCarryCredentials(secure));
    EXPECT_FALSE(http::mayCarryCredentials(plain));
    EXPECT_TRUE(http::mayCarryCredentials(http::parseAddress("http://127.0.0.1:8080/web")));
    EXPECT_TRUE(http::mayCarryCredentials(http::parseAddress("http://localhost/web")));
    EXPECT_TRUE(http::mayFollowRedirect(secure, http::resolveAddress(secure, "/b")));
    for (const std::string elsewhere : {"http://example.test/b", "https://example.test:8443/b", "https://other.test/a"})
        EXPECT_FALSE(http::mayFollowRedirect(secure, http::resolveAddress(secure, elsewhere))) << elsewhere;
    // A step up from http to https also leaves the origin, since scheme and port both differ.
    EXPECT_FALSE(http::mayFollowRedirect(plain, secure));
    // The last segment of the base path, "a", gives way to "b/c", and the default port is written
    // out.
    EXPECT_EQ(http::resolveAddress(secure, "b/c").text(), "https://example.test:443/b/c");
    EXPECT_EQ(http::parseAddress("HTTP://[::1]:8080").origin(), "http://[::1]:8080");
    EXPECT_THROW(http::parseAddress("ftp://example.test/"), FetchError);
    EXPECT_THROW(http::parseAddress("file:///etc/passwd"), FetchError);
}

} // namespace
} // namespace fp
