/*
 * Runs the object model, the page stores and the opening and making of webs against a real WebDAV
 * server, and compares the outcome with the folder that server serves. The fixture starts one
 * server process for each test over a new folder holding "a.htm" and an empty "images", and ends
 * it afterwards. Tests act through the address in `url` and check, or change as another author
 * would, the same files through `served`. Files to be added come from a separate local folder, so
 * that only an Add can bring them into the web.
 */
#include "host/webs/web_server.h"

#include "host/webs/open_web.h"
#include "host/window/folder_list.h"
#include "host/webs/web_writes.h"
#include "platform/errors.h"
#include "platform/network_wait.h"
#include "platform/qt_test_app.h"
#include "platform/test_home.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace fphost {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Apache httpd with mod_dav serving a fresh folder on loopback, started by the tests' own helper.
class ServerWebTest : public ::testing::Test {
protected:
    fp::testing::TempHome home;
    // Built from `home`, so it has to be declared after it: members are initialised in the order
    // of their declaration.
    fs::path served = home.path("served");
    std::string url;
    // TearDown signals only a value above zero; kill with -1 would go to every process the user
    // may signal.
    pid_t server = -1;

    void SetUp() override
    {
        fs::create_directories(served / "images");
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the server starts.
        std::ofstream(served / "a.htm") << "old";
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The helper's standard output becomes the pipe's write end; its copy of the read end is
        // closed, as only the test reads.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string python = "python3", script = FP_SOURCE_DIR "/e2e/dav_server.py", folder = served.string();
        char* argv[] = {python.data(), script.data(), folder.data(), nullptr};
        ASSERT_EQ(posix_spawnp(&server, "python3", &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The test's own copy of the write end is closed by now, so a helper that exits without
        // printing gives end of file here instead of a read that never returns.
        FILE* lines = ::fdopen(out[0], "r");
        char line[512] = {};
        // Waiting for the helper's first line also keeps the test from going on before the server
        // has told its address.
        ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr) << "the WebDAV server did not start";
        std::fclose(lines);
        // The line is the web's address; its line end is cut off, since the tests append "/a.htm"
        // and the like to it.
        url = std::string(line).substr(0, std::string(line).find('\n'));
    }

    // Waiting after the signal leaves no zombie process, and the server has ended before the
    // fixture's members, the home folder among them, are destroyed.
    void TearDown() override
    {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
    }

    // Writes a source file for Files.Add outside the served folder and returns its path. An added
    // file takes its name from the last part of that path, so `name` is also the name expected in
    // the web.
    std::string localFile(const std::string& name, const std::string& content)
    {
        const fs::path file = home.path("local") / fs::path(name);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }
};

TEST_F(ServerWebTest, FilesAddPutsTheFileAndRefusesAnExistingNameWithoutOverwrite)
{
    auto root = openServerWeb(url)->RootFolder();
    auto files = root->Files();
    // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
    // exception and its type.
    EXPECT_THROW(
        {
            try {
                files->Add(localFile("a.htm", "new"), false);
            } catch (const fp::HostError& e) {
                EXPECT_EQ(std::string(e.what()), "A file named \"a.htm\" is already in " + url + ".");
                throw;
            }
        },
        fp::HostError);
    EXPECT_EQ(contentOf(served / "a.htm"), "old");
    EXPECT_EQ(files->Add(localFile("a.htm", "new"), true)->Url(), url + "/a.htm");
    EXPECT_EQ(contentOf(served / "a.htm"), "new");
    // The space has to be escaped in the request's address and decoded again in the listing, or
    // Find below would miss the name.
    files->Add(localFile("my logo.gif", "GIF89a"), false);
    EXPECT_EQ(contentOf(served / "my logo.gif"), "GIF89a");
    ASSERT_NE(files->Find("my logo.gif"), nullptr);
    EXPECT_EQ(files->Find("missing.gif"), nullptr);
    // The same Files object lists what was added through it, in name order; the folder "images" is
    // not among the files.
    std::vector<std::string> names;
    for (const auto& file : files->Items())
        names.push_back(file->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"a.htm", "my logo.gif"}));
    // Overwriting applies to files only: a folder of that name refuses the Add and stays a folder.
    EXPECT_THROW(files->Add(localFile("images", "x"), true), fp::HostError);
    EXPECT_TRUE(fs::is_directory(served / "images"));
}

TEST_F(ServerWebTest, FoldersAddMakesTheFolderOrGivesTheOneThere)
{
    auto folders = openServerWeb(url)->RootFolder()->Folders();
    // A name already there as a folder is no error: Add gives that folder.
    EXPECT_EQ(folders->Add("images")->Url(), url + "/images");
    auto made = folders->Add("new folder");
    EXPECT_TRUE(fs::is_directory(served / "new folder"));
    made->Files()->Add(localFile("inside.htm", "x"), false);
    EXPECT_EQ(contentOf(served / "new folder" / "inside.htm"), "x");
    EXPECT_EQ(folders->Item("new folder")->Name(), "new folder");
    EXPECT_THROW(folders->Item("nothing"), fp::HostError);
    // None of these names a single new child: nothing, the folder itself, its parent, and a path
    // of two parts.
    for (const std::string bad : {"", ".", "..", "a/b"})
        EXPECT_THROW(folders->Add(bad), fp::HostError) << bad;
}

// Whoever shows the web learns of each of the host's own writes by the folder written into.
TEST_F(ServerWebTest, EachWriteTellsTheFolderItWroteInto)
{
    auto web = openServerWeb(url);
    std::vector<std::string> told;
    const auto connection = writesOf(*web)->connect([&](const std::string& folder) { told.push_back(folder); });
    auto root = web->RootFolder();
    root->Folders()->Add("images"); // there already: nothing is written
    auto made = root->Folders()->Add("new");
    made->Files()->Add(localFile("x.gif", "x"), false);
    root->Files()->Add(localFile("a.htm", "new"), true);
    root->Files()->Find("a.htm")->WriteBytes("again");
    made->Files()->Items().at(0)->WriteBytes("y");
    EXPECT_THROW(root->Files()->Add(localFile("images", "x"), true), fp::HostError);
    // In order: making "new" tells the root, x.gif tells "new", a.htm tells the root twice (Add,
    // then WriteBytes), and the last WriteBytes tells "new". The Add of the existing folder and
    // the refused Add tell nothing.
    EXPECT_EQ(told, (std::vector<std::string>{"", "new", "", "", "new"}));
}

// A server web has no watcher: its folder list reads a folder the host wrote into once the writes
// are done, and not from inside the wait for another call, where its reading would queue behind it.
TEST_F(ServerWebTest, TheFolderListReadsAWrittenFolderOnceNoCallIsWaitedFor)
{
    fp::testing::testApplication();
    auto web = openServerWeb(url);
    FolderList list;
    list.showWeb(web);
    auto listed = [&list] {
        const auto rows = list.rows();
        return std::any_of(rows.begin(), rows.end(), [](const FolderList::Row& row) { return row.path == "new.htm"; });
    };
    web->RootFolder()->Files()->Add(localFile("new.htm", "x"), false);
    EXPECT_FALSE(listed());
    // Long enough to show its progress dialog, which runs the window's events.
    fp::runNetworkCall(url, std::chrono::seconds(10), [] { std::this_thread::sleep_for(3 * fp::kProgressDelay); });
    // The events that ran during the call did not make the list read the folder; that is left for
    // the loop below.
    EXPECT_FALSE(listed());
    QElapsedTimer waited;
    waited.start();
    // Events are processed in short turns until the row shows up, for five seconds at most, so a
    // list that never reads fails the test instead of hanging it.
    while (!listed() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(listed());
}

// The served folder is both a folder on disk and the server's web: each location names the same
// pages, and the location alone says which kind of web opens.
TEST_F(ServerWebTest, AWebOpensAsTheKindItsLocationNames)
{
    const std::string folder = fs::canonical(served).string();
    const std::string upper = "HTTP" + url.substr(4);
    const struct {
        std::string location;
        std::string webUrl;
        std::optional<fs::path> localFolder;
        std::string page;
    } cases[] = {
        {folder, "file://" + folder, folder, folder + "/a.htm"},
        {"file://" + folder, "file://" + folder, folder, folder + "/a.htm"},
        {url, url, std::nullopt, url + "/a.htm"},
        {url + "/", url, std::nullopt, url + "/a.htm"},
        {upper, upper, std::nullopt, url + "/a.htm"}, // the server is asked by the address as parsed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        const auto web = openWebAt(c.location);
        EXPECT_EQ(web->Url(), c.webUrl);
        EXPECT_EQ(web->localFolder(), c.localFolder);
        // A web on disk gives its plain folder path even when opened by a file address; a server
        // web keeps the text it was opened with, a trailing slash included.
        EXPECT_EQ(web->location(), c.localFolder ? folder : c.location) << "Recent Webs keeps it so";
        EXPECT_EQ(web->fileAddress("a.htm"), c.page);
        EXPECT_EQ(web->pageStore("a.htm")->read(), "old");
        EXPECT_NE(web->RootFolder()->Files()->Find("a.htm"), nullptr);
    }
    // Neither a folder nor a server: refused as such, not as a folder that is not there.
    for (const std::string other : {"ftp://127.0.0.1/web", "webdav://127.0.0.1/web"}) {
        SCOPED_TRACE(other);
        // Opening and making have to refuse the location with the same words.
        for (const auto& make : {openWebAt, newWebAt}) {
            try {
                make(other);
                ADD_FAILURE() << "no web is made of it";
            } catch (const fp::HostError& e) {
                EXPECT_NE(std::string(e.what()).find("an http or https address, not \"" + other + "\""),
                          std::string::npos)
                    << e.what();
            }
        }
    }
}

TEST_F(ServerWebTest, ANewPageIsWrittenOnlyWhileNoOtherAuthorHasMadeIt)
{
    const auto web = openWebAt(url);
    auto made = web->pageStore("new.htm");
    made->write("mine");
    made->write("mine, saved again"); // now a page it knows: saved over its own version
    EXPECT_EQ(contentOf(served / "new.htm"), "mine, saved again");

    // The store is taken while the page is not there, so its write may only create the page, not
    // replace one.
    auto late = web->pageStore("late.htm");
    std::ofstream(served / "late.htm") << "theirs"; // another author makes it meanwhile
    try {
        late->write("mine");
        ADD_FAILURE() << "the other author's page is written over";
    } catch (const fp::HostError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The page " + url + "/late.htm was made on the server by another author meanwhile; nothing was written.");
    }
    EXPECT_EQ(contentOf(served / "late.htm"), "theirs");
}

// Taking the page as the server holds it now lets the next write go over that version, and over
// no later one; a page gone since is written as a new one.
TEST_F(ServerWebTest, APageStoreTakesThePageAsItIsNowAsTheVersionToWriteOver)
{
    const auto web = openWebAt(url);
    auto store = web->pageStore("a.htm");
    store->read();
    // Writes straight to disk, past the store, as another author's save would look to it. The
    // texts differ in length, which changes the entity tag even when two writes fall close
    // together, as Apache by default builds it from size and time.
    const auto changeOnServer = [&](const char* bytes) { std::ofstream(served / "a.htm") << bytes; };
    changeOnServer("theirs");
    EXPECT_THROW(store->write("mine"), PageChangedSinceRead);
    store->takeCurrentAsRead();
    // A second change after the taking: only the version taken may be written over, so the write
    // is refused again.
    changeOnServer("theirs, later");
    EXPECT_THROW(store->write("mine"), PageChangedSinceRead);
    EXPECT_EQ(contentOf(served / "a.htm"), "theirs, later");
    store->takeCurrentAsRead();
    store->write("mine");
    EXPECT_EQ(contentOf(served / "a.htm"), "mine");

    fs::remove(served / "a.htm");
    // A page that has vanished counts as changed too; only after taking its absence as the current
    // state does a write create it.
    EXPECT_THROW(store->write("again"), PageChangedSinceRead);
    store->takeCurrentAsRead();
    store->write("again");
    EXPECT_EQ(contentOf(served / "a.htm"), "again");
}

TEST_F(ServerWebTest, ANewWebIsMadeWhereItsLocationSaysWithTheStarterPage)
{
    const struct {
        std::string location;
        fs::path starter; // where the starter page lands on disk
    } cases[] = {
        {home.path("made"), home.path("made") + "/index.htm"},
        {"file://" + home.path("via-url"), home.path("via-url") + "/index.htm"},
        {url + "/fresh", served / "fresh" / "index.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // The check must make nothing itself: a folder left by it on the server would make
        // newWebAt refuse the address.
        checkNewWebAt(c.location);
        const auto web = newWebAt(c.location);
        EXPECT_NE(contentOf(c.starter).find("<title>New Page</title>"), std::string::npos);
        EXPECT_NE(web->RootFolder()->Files()->Find(kStarterPageName), nullptr);
    }
    // A folder that is already there with content, and a path that is not absolute, are refused by
    // the check and by the making alike.
    for (const std::string& refused : {served.string(), std::string("relative/web")}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(checkNewWebAt(refused), fp::HostError);
        EXPECT_THROW(newWebAt(refused), fp::HostError);
    }
    EXPECT_THROW(newWebAt(url + "/fresh"), fp::HostError) << "a server folder that is there is not made again";
}

TEST_F(ServerWebTest, AWebFolderIsGoneOnlyForAFolderOnDiskThatIsNotThere)
{
    const struct {
        std::string location;
        bool gone;
    } cases[] = {
        {served.string(), false},
        {"file://" + served.string(), false},
        {home.path("none"), true},
        {"file://" + home.path("none"), true},
        {(served / "a.htm").string(), true},
        {url + "/none", false},
        {"ftp://127.0.0.1/web", false},
    };
    // Only a location on disk can be gone, and a file in the folder's place counts as gone. The
    // server address with nothing behind it still gives false, as does a scheme that no web has.
    for (const auto& c : cases)
        EXPECT_EQ(webFolderGone(c.location), c.gone) << c.location;
}

} // namespace
} // namespace fphost
