/*
 * Exercises the platform services through their public factories and functions, against real
 * sockets, processes and files where the behaviour depends on them. The dialog tests switch to the
 * automation services, queue answers, show a box or dialog and then read back what was recorded;
 * takeEvents also empties the record, so each test starts from a drained one. The fetcher tests
 * talk to a small server on its own thread or to a socket that stays silent. The address tests put
 * a script in place of xdg-open and use files in a temporary home to hold it back and to see what
 * it received.
 */
#include "platform/automation.h"
#include "platform/errors.h"
#include "platform/loopback_test.h"
#include "platform/service_forms.h"
#include "platform/services.h"
#include "platform/test_home.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace fp {
namespace {

using nlohmann::json;

TEST(FileFilter, BecomesQtChoicesInTheSameOrder)
{
    // The closing bar is optional, "*.*" becomes "*", and semicolons between patterns become
    // spaces. A label that already ends in its own patterns does not get them twice, but "Tab
    // (*.tab)" with the pattern "*.txt" keeps its text and gains "(*.txt)", because the pattern
    // after the bar is the one that filters.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Text Files (*.txt)|*.txt|All Files (*.*)|*.*|", "Text Files (*.txt);;All Files (*)"},
        {"Text Files (*.txt)|*.txt|All Files (*.*)|*.*", "Text Files (*.txt);;All Files (*)"},
        {"Images (*.gif;*.jpg)|*.gif;*.jpg|", "Images (*.gif *.jpg)"},
        {"Pictures|*.gif;*.jpeg|", "Pictures (*.gif *.jpeg)"},
        {"All Files (*.*)|*.*|Text Files (*.txt)|*.txt|", "All Files (*);;Text Files (*.txt)"},
        {"Tab (*.tab)|*.txt|", "Tab (*.tab) (*.txt)"},
        {"", ""},
    };
    for (const auto& [filter, qt] : cases)
        EXPECT_EQ(toQtFileFilter(filter), qt) << filter;
}

// Events and file dialog answers outlive a single test, so the constructor drops what an earlier
// one left behind. Without that, the exact event counts below would depend on the order in which
// the tests run.
class AutomationFormsTest : public ::testing::Test {
protected:
    AutomationFormsTest()
    {
        useAutomationServices();
        automation::takeEvents();
        while (automation::takeFileDialogAnswer()) {
        }
    }
};

TEST_F(AutomationFormsTest, MessageBoxIsRecordedAndAnsweredWithItsFirstButton)
{
    struct Case {
        MsgButtons buttons;
        MsgIcon icon;
        std::string buttonsName, iconName;
        MsgAnswer answer;
    };
    const std::vector<Case> cases = {
        {MsgButtons::Ok, MsgIcon::Critical, "ok", "critical", MsgAnswer::Ok},
        {MsgButtons::OkCancel, MsgIcon::Exclamation, "okcancel", "exclamation", MsgAnswer::Ok},
        {MsgButtons::YesNo, MsgIcon::Question, "yesno", "question", MsgAnswer::Yes},
        {MsgButtons::YesNoCancel, MsgIcon::Information, "yesnocancel", "information", MsgAnswer::Yes},
        {MsgButtons::RetryCancel, MsgIcon::None, "retrycancel", "none", MsgAnswer::Retry},
        {MsgButtons::AbortRetryIgnore, MsgIcon::Critical, "abortretryignore", "critical", MsgAnswer::Abort},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MsgBox("Please open a web first.", c.buttons, c.icon, "SomeAddIn"), c.answer);
        // Taking the events inside the loop empties the record, so a count of one shows that this
        // box, and not an earlier one, made the entry.
        const auto events = automation::takeEvents();
        ASSERT_EQ(events.size(), 1u);
        // The whole object is compared, so an additional field would fail too: a box that was
        // answered without a queued answer carries no "answer" field.
        EXPECT_EQ(events[0], (json{{"type", "msgbox"},
                                   {"text", "Please open a web first."},
                                   {"title", "SomeAddIn"},
                                   {"icon", c.iconName},
                                   {"buttons", c.buttonsName}}));
    }
}

TEST_F(AutomationFormsTest, MessageBoxTakesQueuedAnswersInOrderThenItsDefault)
{
    automation::queueMessageBoxAnswer(MsgAnswer::No);
    automation::queueMessageBoxAnswer(MsgAnswer::Cancel);
    automation::queueMessageBoxAnswer(MsgAnswer::Retry);
    struct Case {
        MsgButtons buttons;
        MsgAnswer answer;
        json recorded; // the "answer" field, null when the box took its default unasked
    };
    // The third queued answer, Retry, is used up by the Ok box although it cannot be given there,
    // and "ok" is recorded. The fourth box therefore finds the queue empty, takes Yes and records
    // no answer.
    const Case cases[] = {
        {MsgButtons::YesNo, MsgAnswer::No, "no"},
        {MsgButtons::YesNoCancel, MsgAnswer::Cancel, "cancel"},
        {MsgButtons::Ok, MsgAnswer::Ok, "ok"}, // a box without Retry gives its default
        {MsgButtons::YesNo, MsgAnswer::Yes, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MsgBox("Change them?", c.buttons, MsgIcon::Question, "SomeAddIn"), c.answer);
        const auto events = automation::takeEvents();
        ASSERT_EQ(events.size(), 1u);
        // The events are const, and reading a missing key of a const json object with [] is
        // undefined, so contains() has to be asked first.
        EXPECT_EQ(events[0].contains("answer") ? events[0]["answer"] : json(nullptr), c.recorded);
    }
    EXPECT_EQ(answerNamed("yes"), MsgAnswer::Yes);
    // Names are matched with their case, so "Yes" is not an answer although "yes" is.
    EXPECT_EQ(answerNamed("Yes"), std::nullopt);
}

TEST_F(AutomationFormsTest, MessageBoxWithAnotherDefaultButtonTakesItUnlessAnAnswerIsQueued)
{
    struct Case {
        MsgButtons buttons;
        MsgAnswer defaultButton;
        std::optional<MsgAnswer> queued;
        MsgAnswer answer;
    };
    // The last two rows show the order of choice: a queued Yes wins over the default No, but a
    // queued Retry, which a YesNo box does not offer, falls back to the given default No and not
    // to the first button Yes.
    const Case cases[] = {
        {MsgButtons::YesNo, MsgAnswer::No, std::nullopt, MsgAnswer::No},
        {MsgButtons::OkCancel, MsgAnswer::Cancel, std::nullopt, MsgAnswer::Cancel},
        {MsgButtons::Ok, MsgAnswer::No, std::nullopt, MsgAnswer::Ok}, // not offered: the first
        {MsgButtons::YesNo, MsgAnswer::No, MsgAnswer::Yes, MsgAnswer::Yes},
        {MsgButtons::YesNo, MsgAnswer::No, MsgAnswer::Retry, MsgAnswer::No},
    };
    for (const auto& c : cases) {
        // Queued just before its own box, since a box takes the oldest queued answer and an
        // earlier row would otherwise use it.
        if (c.queued)
            automation::queueMessageBoxAnswer(*c.queued);
        EXPECT_EQ(MsgBox("Publish anyway?", c.buttons, MsgIcon::Question, "fphost", c.defaultButton), c.answer);
        automation::takeEvents();
    }
}

TEST_F(AutomationFormsTest, FileDialogTakesQueuedAnswersInOrderThenCancels)
{
    const std::string filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";
    automation::queueFileDialogAnswer("/tmp/a.txt");
    automation::queueFileDialogAnswer(std::nullopt);
    automation::queueFileDialogAnswer("/tmp/b.txt");
    // The second entry is a queued cancel and the fourth is what an empty queue gives; the caller
    // sees the same empty result for both.
    const std::vector<std::optional<std::string>> expected = {"/tmp/a.txt", std::nullopt, "/tmp/b.txt",
                                                              std::nullopt};
    for (const auto& answer : expected)
        EXPECT_EQ(fileOpenDialog().open(filter), answer);
    // Read once after all four dialogs, so the comparison also checks that the events were
    // recorded in the order of the calls and that a cancelled dialog is recorded with a null
    // result.
    const auto events = automation::takeEvents();
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(events[i], (json{{"type", "filedialog"},
                                   {"filter", filter},
                                   {"result", expected[i] ? json(*expected[i]) : json(nullptr)}}));
}

TEST(RandomGenerator, IsDeterministicForASeedAndStaysInRange)
{
    // Two generators share a seed and must agree draw by draw; the third has another seed and must
    // give a different sequence.
    RandomGenerator a, b, c;
    a.Randomize(45296.25);
    b.Randomize(45296.25);
    c.Randomize(3600.5);
    std::vector<double> fromA, fromC;
    for (int i = 0; i < 1000; ++i) {
        const double r = a.Rnd();
        EXPECT_EQ(r, b.Rnd());
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
        fromA.push_back(r);
        fromC.push_back(c.Rnd());
    }
    // Compares the sequences of 1000 draws as a whole, so a single value that happens to coincide
    // does no harm.
    EXPECT_NE(fromA, fromC);
    // Whole numbers 0..9999 drawn from it spread over the range.
    std::set<int> buckets;
    // Multiplying by ten and cutting off the fraction gives the first decimal digit: 0.37 falls in
    // bucket 3. As each draw is at least 0 and below 1, ten buckets mean that all digits from 0 to
    // 9 came up.
    for (const double r : fromA)
        buckets.insert(static_cast<int>(r * 10));
    EXPECT_EQ(buckets.size(), 10u);
}

TEST(SystemClock, GivesLocalSecondsSinceMidnight)
{
    auto clock = makeSystemClock();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The same count worked out from the local wall clock: 01:02:03 gives 3600 + 120 + 3 = 3723.
    const double expected = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const double seconds = clock->secondsSinceMidnight();
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 86400.0);
    // The two clocks are read one after the other, so a few seconds of difference are allowed; a
    // clock that gave UTC would be off by far more wherever local time differs from it.
    EXPECT_LT(std::fabs(seconds - expected), 5.0);
    EXPECT_LT(std::chrono::abs(clock->now() - std::chrono::system_clock::now()), std::chrono::seconds(5));
}

// A small HTTP server on loopback that answers by path, one connection at a time.
class LoopbackServer {
public:
    LoopbackServer()
    {
        const auto listener = testing::listenOnLoopback(8);
        listener_ = listener.socket;
        port_ = listener.port;
        // Started last, because serve() reads listener_ as soon as it runs.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        // Set before the shutdown, so that the thread finds the flag when its blocked accept()
        // returns with an error. Closing the socket alone need not wake an accept() that is
        // already waiting, and the join below would then hang.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        // The thread uses the members of this object, so it must have ended before they go;
        // destroying a thread that is still joinable would also end the whole program.
        thread_.join();
    }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    static std::string answer(const std::string& path)
    {
        // Each line given in "extra" must bring its own line end, because the blank line that
        // closes the head follows directly. The length is that of the body in bytes, and the
        // connection is announced as closing since serve() answers one request on each.
        auto response = [](const std::string& status, const std::string& body, const std::string& extra = "") {
            return "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\nConnection: close\r\n" + extra + "\r\n" + body;
        };
        // The 0xE9 bytes are not valid UTF-8 where they stand, so a fetcher that converted the
        // text, or changed the line ends, would not return the same string.
        if (path == "/props.tvx")
            return response("200 OK", "Merchant\r\nPassword\r\n\xE9t\xE9\r\n");
        // With 200000 bytes this passes under the default limits and exceeds the limit of 100000
        // set in the failure test.
        if (path == "/big")
            return response("200 OK", std::string(200000, 'b'));
        if (path == "/moved")
            return response("302 Found", "", "Location: /props.tvx\r\n");
        // Points back to itself, so following it never reaches a body.
        if (path == "/loop")
            return response("302 Found", "", "Location: /loop\r\n");
        // Another loopback address with another port: the fetcher has to refuse the move by its
        // target, and nothing here needs to listen there.
        if (path == "/elsewhere")
            return response("302 Found", "", "Location: http://127.0.0.2:1/props.tvx\r\n");
        if (path == "/error")
            return response("500 Internal Server Error", "broken");
        if (path == "/big-error")
            return response("503 Service Unavailable", std::string(200000, 'e'));
        return response("404 Not Found", "<html>not here</html>");
    }

    void serve()
    {
        while (!stopping_) {
            // A failed accept goes back to the loop condition, which is how the thread ends once
            // the destructor has shut the socket down.
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            char buffer[4096];
            // The request head can arrive in several pieces, so reading goes on until the blank
            // line that ends it, or until the client closes or fails.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            // Cuts out the text between the first two spaces: in "GET /big HTTP/1.1" they are at 3
            // and 8, so start is 4 and the length 4, which gives "/big". If the client sent
            // nothing, find() + 1 wraps to 0, the path is empty and the answer is the 404.
            const auto start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            const std::string reply = answer(path);
            // One send() may take just part of a large reply such as /big, so the rest is sent
            // from where it stopped.
            for (std::size_t sent = 0; sent < reply.size();) {
                // A fetcher that gives up at its size limit closes the connection in the middle of
                // the reply. MSG_NOSIGNAL turns that into an error return; without it the SIGPIPE
                // signal would end the test program.
                const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            ::close(client);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor writes it on the test's thread while serve() reads it on the
    // other.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Gives the message of a FetchError, or an empty string when the fetch succeeded, which then fails
// the caller's search for the expected text. Exceptions of other types pass through and fail the
// test.
std::string fetchError(UrlFetcherService& fetcher, const std::string& url)
{
    try {
        fetcher.get(url);
    } catch (const FetchError& error) {
        return error.what();
    }
    return {};
}

TEST(UrlFetcher, GivesTheBodyOfA2xxAnswerUnchanged)
{
    LoopbackServer server;
    auto fetcher = makeHttpUrlFetcher();
    EXPECT_EQ(fetcher->get(server.url("/props.tvx")), "Merchant\r\nPassword\r\n\xE9t\xE9\r\n");
    // The relative Location is followed on the same server, so the body is that of /props.tvx.
    EXPECT_EQ(fetcher->get(server.url("/moved")), "Merchant\r\nPassword\r\n\xE9t\xE9\r\n");
    EXPECT_EQ(fetcher->get(server.url("/big")).size(), 200000u);
}

TEST(UrlFetcher, FailsForEveryOtherAnswer)
{
    LoopbackServer server;
    FetchLimits limits;
    limits.maxBytes = 100000;
    auto fetcher = makeHttpUrlFetcher(limits);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {server.url("/missing.tvx"), "answered 404"},
        {server.url("/error"), "answered 500"},
        {server.url("/big"), "larger than 100000 bytes"},
        {server.url("/big-error"), "answered 503"},
        {server.url("/loop"), "could not be fetched"},
        {server.url("/elsewhere"), "sent on to http://127.0.0.2:1/props.tvx, which is not on http://127.0.0.1:"},
        {"ftp://127.0.0.1/x", "could not be fetched"},
        {"http://127.0.0.1:1/refused", "could not be fetched"},
    };
    for (const auto& [url, expected] : cases) {
        const std::string message = fetchError(*fetcher, url);
        EXPECT_NE(message.find(expected), std::string::npos) << url << " gave: " << message;
        // Whatever went wrong, the message must name the address that the caller asked for.
        EXPECT_NE(message.find(url), std::string::npos) << message;
    }
}

TEST(UrlFetcher, GivesUpOnAServerThatNeverAnswers)
{
    // Takes the connection (the kernel's backlog) but never answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the kernel for any free one; getsockname() below reads back which it
    // was, and ntohs() turns it into the host's byte order for the address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    FetchLimits limits;
    // Short, so that the test does not have to sit through the default time limit.
    limits.totalTimeout = std::chrono::milliseconds(300);
    auto fetcher = makeHttpUrlFetcher(limits);
    const std::string message =
        fetchError(*fetcher, "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/props.tvx");
    EXPECT_NE(message.find("did not answer in time"), std::string::npos) << message;
    ::close(silent);
}

// ---- The desktop address opener, with a stand-in xdg-open first on PATH ----

class AddressOpenerTest : public ::testing::Test {
protected:
    // Declared first, because the paths below are built from it and members are initialised in the
    // order of their declaration.
    testing::TempHome home;
    std::string bin = home.path("bin");
    std::string output = home.path("opened");
    // The script holds back its output until this file exists.
    std::string go = home.path("go");

    AddressOpenerTest()
    {
        std::filesystem::create_directory(bin);
        // The script checks for the go file up to 100 times, 0.1 seconds apart, so it ends after
        // some ten seconds even if a test never creates it. It then writes the number of its
        // arguments and each one in brackets to a temporary file and renames that, so a test that
        // sees the output file finds it complete.
        const std::string script = bin + "/xdg-open";
        // Waits for the test to say go, so that a caller that waits for it would be seen.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "i=0; while [ ! -e '" + go + "' ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                                 "{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" +
                                     output + ".tmp'\n"
                                 "mv '" + output + ".tmp' '" + output + "'\n";
        ::chmod(script.c_str(), 0755);
        // The former PATH stays behind the new folder, since the script itself needs sleep and mv.
        // The fixture's home puts the variable back at the end.
        home.set("PATH", bin + ":" + std::getenv("PATH"));
    }

    // Looks through /proc for a process whose parent is this one and whose state is Z: it has
    // ended, but nobody has waited for it yet.
    static bool hasZombieChild()
    {
        const std::string self = std::to_string(::getpid());
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            // Entries that are not processes, and processes that ended during the scan, have no
            // line to read.
            if (!std::getline(stat, line))
                continue;
            // The line looks like "123 (sh) Z 45 ...". The name in brackets may itself hold spaces
            // or brackets, so the fields are read from behind the last ")" and its space: first
            // the state, then the parent's id.
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            std::string state, parent;
            fields >> state >> parent;
            if (parent == self && state == "Z")
                return true;
        }
        return false;
    }

    // Polls for up to about five seconds (100 times 50 milliseconds) and checks once more at the
    // end. The condition is called again after it first held, so it must be repeatable.
    template <typename Condition>
    static bool waitFor(Condition condition)
    {
        for (int i = 0; i < 100 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return condition();
    }
};

TEST_F(AddressOpenerTest, HandsTheAddressOnAsOneArgumentAndReturnsAtOnce)
{
    // Holds a space, quotes, a semicolon, a variable and a command in backquotes, so passing it
    // through a shell would split or change it.
    const std::string address = "https://store.example.com/cgi-bin/x.cgi?a=1&b=two words;$HOME 'q' \"d\" `id`";
    makeDesktopAddressOpener()->open(address);
    // The go file does not exist yet, so the script is still waiting; output at this point would
    // mean that open() had waited for it.
    EXPECT_FALSE(std::filesystem::exists(output)) << "the opener was waited for";
    std::ofstream(go) << "go";
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(output); }));
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\n[" + address + "]\n");
    // The script shows its output before it exits, so the process may still have to end and be
    // collected; hence the polling here too.
    EXPECT_TRUE(waitFor([] { return !hasZombieChild(); })) << "the opener was not reaped";
}

TEST_F(AddressOpenerTest, AnOpenerThatFailsIsReportedWithTheAddress)
{
    // Writing over the existing file keeps its executable mode from the constructor.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 3\n";
    // Lets the handler run on another thread while the test polls the same string.
    std::mutex mutex;
    std::string reported;
    setAddressOpenFailureHandler([&](const std::string& message) {
        std::lock_guard lock(mutex);
        reported = message;
    });
    makeDesktopAddressOpener()->open("https://example.com/x");
    const bool told = waitFor([&] {
        std::lock_guard lock(mutex);
        return !reported.empty();
    });
    // The handler refers to local variables, so it is taken away before the ASSERT below, which
    // leaves the test at once when it fails.
    setAddressOpenFailureHandler({});
    ASSERT_TRUE(told);
    EXPECT_EQ(reported, "The address https://example.com/x could not be opened: xdg-open ended with status 3.");
}

TEST_F(AddressOpenerTest, TheAutomationFormRecordsAddressesUnchangedAndStartsNothing)
{
    automation::takeEvents();
    const std::string address = "https://store.example.com/cgi-bin/a.cgi?id=1&x=a b";
    makeAutomationAddressOpener()->open(address);
    EXPECT_EQ(automation::takeEvents(), (std::vector<json>{{{"type", "open-address"}, {"address", address}}}));
    // Releases the script in case one was started. Without this it would still be waiting, and the
    // missing output would prove nothing.
    std::ofstream(go) << "go";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(AddressOpenerTest, WithoutAnOpenerALocalAddressGoesToTheViewerAndAnotherIsNamed)
{
    std::filesystem::create_directory(home.path("empty"));
    // Not executable: as good as none.
    std::ofstream(home.path("empty") + "/xdg-open") << "#!/bin/sh\n";
    // This PATH holds just the one folder and not the former value, so no xdg-open installed on
    // the machine can be found.
    home.set("PATH", home.path("empty"));
    std::vector<std::string> viewed;
    setLocalAddressViewer([&](const std::string& address) { viewed.push_back(address); });
    automation::takeEvents();
    // Both forms must treat an address alike when there is no opener, so the same checks run for
    // each.
    for (auto make : {makeDesktopAddressOpener, makeAutomationAddressOpener}) {
        viewed.clear();
        const auto opener = make();
        opener->open("/opt/addin/help/Getting Started.htm");
        opener->open("file:///opt/addin/help/a.htm");
        EXPECT_EQ(viewed, (std::vector<std::string>{"/opt/addin/help/Getting Started.htm", "file:///opt/addin/help/a.htm"}));
        // An address on another host is not handed to the viewer; the error has to name both the
        // address and the program that was looked for.
        try {
            opener->open("https://store.example.com/signup?REFID=X");
            ADD_FAILURE() << "a remote address was taken without an opener";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("https://store.example.com/signup?REFID=X"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("xdg-open"), std::string::npos) << e.what();
        }
    }
    // The automation form records nothing here either, as its addresses went to the viewer or were
    // refused.
    EXPECT_TRUE(automation::takeEvents().empty());
    // The viewer refers to the local list, so it must not outlast this test. Without a viewer, a
    // local address ends in an error as well.
    setLocalAddressViewer({});
    EXPECT_THROW(makeDesktopAddressOpener()->open("/opt/addin/help/a.htm"), Error);
}

} // namespace
} // namespace fp
