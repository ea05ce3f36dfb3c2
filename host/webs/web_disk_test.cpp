/*
 * Checks webs on disk against real files and links, not mocks. The fixture builds a small web in a
 * scratch folder, tests change that folder with plain filesystem calls, and the web opened on it
 * must report what the disk then holds. Listings are compared as flat lists of names, folders
 * marked by a closing slash, either for one folder or for a whole walk. Page stores and the atomic
 * writers are checked by reading the bytes back. Two tests need a second process: one to lose the
 * rights to a folder, one to be killed in the middle of a copy.
 */
#include "host/webs/web_disk.h"

#include "host/webs/walk_guard.h"
#include "host/webs/web_writes.h"

#include "platform/atomic_file.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <sstream>

namespace fs = std::filesystem;

namespace fphost {
namespace {

// The web is `root_`, one level below the scratch folder `base_`. Tests put files beside the web,
// in `base_`, when they need something that exists but lies outside it.
class DiskWebTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name together keep test processes running at the same time
        // out of each other's folders.
        base_ = fs::temp_directory_path() / ("fphost-web-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a folder of this name, and its files would
        // show up in the listings.
        fs::remove_all(base_);
        root_ = base_ / "shop";
        // The web's folder has to exist beforehand, because openDiskWeb refuses a missing one.
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(base_); }

    // Makes the missing parent folders and replaces an existing file's content in place, without
    // the host's own writers. The stream is a temporary that closes at the end of its statement,
    // so the bytes can be read as soon as this returns. Page store tests use it as the other
    // program that changes a page.
    void write(const fs::path& relative, const std::string& text)
    {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }
    // Gives an empty string for a missing file as well as for an empty one, so a test that must
    // tell them apart has to ask fs::exists.
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Opens the web anew at each call, which also clears away leftovers of killed hosts. Many
    // tests drop the result at once and keep only a folder or a file collection from it, so those
    // must go on working without the caller holding the web.
    std::shared_ptr<fp::Web> web() { return openDiskWeb(root_.string()); }

    // Keeps the order the web gives and does no sorting, so comparing the result also checks the
    // listing order. Folders and files come from two separate collections here, unlike in
    // Contents.
    static std::vector<std::string> names(const fp::WebFolder& folder)
    {
        std::vector<std::string> all;
        for (auto& sub : folder.Folders()->Items())
            all.push_back(sub->Name() + "/");
        for (auto& file : folder.Files()->Items())
            all.push_back(file->Name());
        return all;
    }

    fs::path base_;
    fs::path root_;
};

TEST_F(DiskWebTest, UrlsAreTheFolderPathBehindFileScheme)
{
    write("images/logo.gif", "GIF");
    auto w = web();
    // The root's address has no closing slash. The addresses below it are made by adding "/" and
    // the name, as in "/images" and then "/logo.gif".
    EXPECT_EQ(w->Url(), "file://" + root_.string());
    auto root = w->RootFolder();
    EXPECT_EQ(root->Url(), w->Url());
    auto images = root->Folders()->Item("images");
    EXPECT_EQ(images->Url(), w->Url() + "/images");
    EXPECT_EQ(images->Name(), "images");
    auto logo = images->Files()->Items().at(0);
    EXPECT_EQ(logo->Url(), w->Url() + "/images/logo.gif");
    EXPECT_EQ(logo->Name(), "logo.gif");
}

TEST_F(DiskWebTest, FoldersThenFilesEachInByteOrderWithDotfilesAndWithoutHostTempFiles)
{
    // The names are picked for their first bytes: "." is 0x2E, "A" 0x41, "_" 0x5F and "a" 0x61. So
    // "_z.htm" belongs between "A.htm" and "a.htm", where an order that ignores case would not put
    // it.
    for (const char* file : {"b.htm", "A.htm", "a.htm", ".hidden", "_z.htm", ".fphost-tmp-123-4"})
        write(file, "x");
    for (const char* folder : {"zeta", "Alpha", ".git"})
        fs::create_directories(root_ / folder);
    EXPECT_EQ(names(*web()->RootFolder()),
              (std::vector<std::string>{".git/", "Alpha/", "zeta/", ".hidden", "A.htm", "_z.htm", "a.htm", "b.htm"}));
}

// More entries than one reading of the folder takes: every one of them, each once.
TEST_F(DiskWebTest, AFolderOfManyEntriesIsListedWhole)
{
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        char name[32];
        // The zero padding makes counting order equal byte order ("0009" before "0010"), so
        // `expected` needs no sorting. A name has 30 characters and fits the buffer with its
        // closing null.
        std::snprintf(name, sizeof name, "page-with-a-long-name-%04d.htm", i);
        write(name, "");
        expected.push_back(name);
    }
    EXPECT_EQ(names(*web()->RootFolder()), expected);
}

TEST_F(DiskWebTest, ListingsAreReadAfreshAtEachCall)
{
    // The same collection is asked before and after the write; a list kept from the first call
    // would still be empty at the second.
    auto files = web()->RootFolder()->Files();
    EXPECT_TRUE(files->Items().empty());
    write("new.htm", "x");
    ASSERT_EQ(files->Items().size(), 1u);
    EXPECT_EQ(files->Items()[0]->Name(), "new.htm");
}

TEST_F(DiskWebTest, LinksOutOfTheWebOrIntoALoopAreNotFollowed)
{
    fs::create_directories(base_ / "outside");
    std::ofstream(base_ / "outside" / "secret.txt") << "x";
    write("a/page.htm", "x");
    write("real.htm", "x");
    fs::create_directory_symlink(base_ / "outside", root_ / "out");
    fs::create_symlink(base_ / "outside" / "secret.txt", root_ / "secret.txt");
    // Leads from a back to the root, which is one of the folders a is listed under, so a shows
    // only its page.
    fs::create_directory_symlink(root_, root_ / "a" / "up");
    fs::create_directory_symlink(root_ / "a", root_ / "b");
    // A link to a file inside the web is listed under the link's own name, not under that of its
    // target.
    fs::create_symlink(root_ / "real.htm", root_ / "alias.htm");
    fs::create_symlink(root_ / "gone.htm", root_ / "broken.htm");
    auto root = web()->RootFolder();
    // b is a second way to a, which the walk gave as a already.
    EXPECT_EQ(names(*root), (std::vector<std::string>{"a/", "alias.htm", "real.htm"}));
    EXPECT_EQ(names(*root->Folders()->Item("a")), (std::vector<std::string>{"page.htm"}));
    // Asking for b by name still finds it, although the listing of the root left it out as a
    // second way to a.
    EXPECT_EQ(names(*root->Folders()->Item("b")), (std::vector<std::string>{"page.htm"}));
}

// Each folder of a walk read once through Contents, as the picker reads it; gives the
// folders' paths below the root, depth first, each followed by its files.
void walk(const fp::FolderContents& folder, const std::string& path, std::vector<std::string>& out)
{
    // Goes down into each subfolder before the files beside it. For a/b/c.htm the path grows from
    // "" to "a/" to "a/b/", and c.htm is added before a/x.gif.
    for (const auto& sub : folder.folders) {
        out.push_back(path + sub->Name() + "/");
        walk(sub->Contents(), path + sub->Name() + "/", out);
    }
    for (const auto& file : folder.files)
        out.push_back(path + file->Name());
}

std::vector<std::string> walkOf(const fp::Web& web)
{
    std::vector<std::string> out;
    // Starts with an empty path, so the root itself is not in the result and a web without entries
    // gives an empty list.
    walk(web.RootFolder()->Contents(), "", out);
    return out;
}

TEST_F(DiskWebTest, ContentsGivesTheFoldersAndFilesOfOneListing)
{
    write("a/b/c.htm", "x");
    write("a/x.gif", "x");
    write("index.htm", "x");
    fs::create_directory_symlink(root_, root_ / "a" / "up");
    EXPECT_EQ(walkOf(*web()), (std::vector<std::string>{"a/", "a/b/", "a/b/c.htm", "a/x.gif", "index.htm"}));
    const auto contents = web()->RootFolder()->Folders()->Item("a")->Contents();
    ASSERT_EQ(contents.files.size(), 1u);
    EXPECT_EQ(contents.files[0]->Url(), web()->Url() + "/a/x.gif");
}

TEST_F(DiskWebTest, AWalkGivesEachFolderOnceAtTheFirstPlaceItFindsIt)
{
    // Every folder holds two links to the next one down: a walk along links would double at
    // each level.
    fs::create_directories(root_ / "chain" / "f0");
    // Links x and y in each of f0 to f39 both lead to the next folder; following every one of them
    // would give 2^40 ways to f40.
    for (int level = 0; level < 40; ++level) {
        const fs::path next = root_ / "chain" / ("f" + std::to_string(level + 1));
        fs::create_directories(next);
        for (const char* name : {"x", "y"})
            fs::create_directory_symlink(next, root_ / "chain" / ("f" + std::to_string(level)) / name);
    }
    // The name "a" sorts before "chain", so the walk reaches f0 through this link first and the
    // real folder comes second.
    fs::create_directory_symlink(root_ / "chain" / "f0", root_ / "a");
    std::vector<std::string> expected{"a/"};
    std::string path = "a/";
    // From f0, reached as a, the link x leads to f1, the next x to f2, and so on to f40; each y
    // finds its folder already given. The last path is 41 folders deep, so kMaxWalkDepth must be
    // at least 41 for this to hold.
    for (int level = 1; level <= 40; ++level) {
        path += "x/";
        expected.push_back(path);
    }
    expected.push_back("chain/"); // each f is given already, through a and the first links
    EXPECT_EQ(walkOf(*web()), expected);

    // Listing a folder again in the same walk gives the same children.
    const auto root = web()->RootFolder();
    const auto a = root->Folders()->Item("a");
    // Remembering only that a folder was seen would make the second listing come back empty. The
    // place where it was first found has to keep it, so x stays and y stays left out.
    const auto first = names(*a);
    EXPECT_EQ(first, (std::vector<std::string>{"x/"}));
    EXPECT_EQ(names(*a), first);
}

TEST_F(DiskWebTest, WalksStopAtTheDeepestLevel)
{
    fs::path deep = root_;
    std::string expectedDeepest;
    // Makes three levels more than a walk may list, while `expectedDeepest` stops growing at the
    // limit.
    for (std::size_t level = 1; level <= kMaxWalkDepth + 3; ++level) {
        deep /= "d";
        if (level <= kMaxWalkDepth)
            expectedDeepest += "d/";
    }
    fs::create_directories(deep);
    // Lies in level kMaxWalkDepth + 2, so it must not appear in the walk.
    std::ofstream(deep.parent_path() / "below.htm") << "x";
    const auto walked = walkOf(*web());
    // Each listed level adds one entry, so the count is the depth reached. The assertion ends the
    // test on a mismatch, before back() could be called on an empty list.
    ASSERT_EQ(walked.size(), kMaxWalkDepth);
    EXPECT_EQ(walked.back(), expectedDeepest);
}

// As root every folder can be read, so the check runs as `nobody` in a child process, in a
// web that user may read but for the one locked folder.
TEST_F(DiskWebTest, AnUnreadableSubfolderIsShownEmptyAndTheRestListed)
{
    write("locked/inside.htm", "x");
    write("open/page.htm", "x");
    write("index.htm", "x");
    fs::permissions(root_ / "locked", fs::perms::none);
    // Runs in the child process that EXPECT_EXIT starts and ends it with _Exit, so the child never
    // reaches TearDown. The exit code tells what went wrong: 1 a wrong listing, 2 the change of
    // user failed, 3 the folder can still be read.
    const auto check = [this] {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            // The groups have to go before the user: after setuid the process is no longer root
            // and may not change them.
            if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0)
                std::_Exit(2);
        }
        // Without this check a user who can read the folder in spite of its permissions would make
        // the test say nothing about unreadable folders.
        if (::access((root_ / "locked").c_str(), R_OK) == 0)
            std::_Exit(3);
        const bool listed = walkOf(*web()) == std::vector<std::string>{"locked/", "open/", "open/page.htm", "index.htm"};
        std::_Exit(listed ? 0 : 1);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "");
    // TearDown has to read the folder to delete the file inside it, which an ordinary user cannot
    // do while the permissions are none.
    fs::permissions(root_ / "locked", fs::perms::owner_all);
}

TEST_F(DiskWebTest, AMissingSubfolderOrWebFails)
{
    EXPECT_THROW(web()->RootFolder()->Folders()->Item("images"), fp::HostError);
    EXPECT_THROW(openDiskWeb((base_ / "nothing").string()), fp::HostError);
    EXPECT_THROW(openDiskWeb("relative/folder"), fp::HostError);
    write("file.htm", "x");
    EXPECT_THROW(openDiskWeb((root_ / "file.htm").string()), fp::HostError);
}

TEST_F(DiskWebTest, FilesAddCopiesUnderTheFilesOwnName)
{
    fs::create_directories(root_ / "images");
    std::ofstream(base_ / "logo.gif", std::ios::binary) << "new";
    auto files = web()->RootFolder()->Folders()->Item("images")->Files();

    // The caller gives no name for the copy; it is the last part of the source path.
    auto added = files->Add((base_ / "logo.gif").string(), false);
    EXPECT_EQ(added->Name(), "logo.gif");
    EXPECT_EQ(read(root_ / "images" / "logo.gif"), "new");

    struct Case {
        const char* what;
        std::string source;
        bool overwrite;
        bool fails;
        std::string after;
    };
    std::ofstream(base_ / "other" , std::ios::binary) << "x";
    const Case cases[] = {
        {"existing name without overwrite", (base_ / "logo.gif").string(), false, true, "new"},
        {"missing source", (base_ / "none.gif").string(), true, true, "new"},
        {"source is a folder", root_.string(), true, true, "new"},
    };
    for (const auto& c : cases) {
        if (c.fails) {
            EXPECT_THROW(files->Add(c.source, c.overwrite), fp::HostError) << c.what;
        }
        EXPECT_EQ(read(root_ / "images" / "logo.gif"), c.after) << c.what;
    }
    std::ofstream(base_ / "logo.gif", std::ios::binary) << "newer";
    files->Add((base_ / "logo.gif").string(), true);
    EXPECT_EQ(read(root_ / "images" / "logo.gif"), "newer");
    EXPECT_EQ(names(*web()->RootFolder()->Folders()->Item("images")), (std::vector<std::string>{"logo.gif"}));
}

TEST_F(DiskWebTest, FoldersAddMakesOrGivesTheSubfolder)
{
    auto folders = web()->RootFolder()->Folders();
    EXPECT_EQ(folders->Add("images")->Url(), web()->Url() + "/images");
    EXPECT_TRUE(fs::is_directory(root_ / "images"));
    EXPECT_EQ(folders->Add("images")->Name(), "images");
    write("page.htm", "x");
    // The first name is taken by a file; the other three are not the name of one entry in this
    // folder.
    for (const char* bad : {"page.htm", "", "..", "a/b"})
        EXPECT_THROW(folders->Add(bad), fp::HostError) << bad;
}

// Whoever shows the web learns of each of the host's own writes by the folder written into.
TEST_F(DiskWebTest, EachWriteTellsTheFolderItWroteInto)
{
    write("images/logo.gif", "GIF");
    write("local/x.gif", "x");
    auto w = web();
    std::vector<std::string> told;
    const auto connection = writesOf(*w)->connect([&](const std::string& folder) { told.push_back(folder); });
    auto root = w->RootFolder();
    root->Folders()->Add("images"); // there already: nothing is written
    auto made = root->Folders()->Item("images")->Folders()->Add("new");
    made->Files()->Add((root_ / "local" / "x.gif").string(), false);
    // The root is told as an empty string, other folders as their path below the root.
    root->Files()->Add((root_ / "local" / "x.gif").string(), true);
    root->Files()->Find("x.gif")->WriteBytes("again");
    // A refused copy tells nothing, which is why "images/new" stands only once in the expected
    // list.
    EXPECT_THROW(made->Files()->Add((root_ / "local" / "x.gif").string(), false), fp::HostError);
    EXPECT_EQ(told, (std::vector<std::string>{"images", "images/new", "", ""}));
}

TEST_F(DiskWebTest, PageFilesStayInsideTheWeb)
{
    write("news/today.htm", "x");
    fs::create_directories(base_ / "outside");
    std::ofstream(base_ / "outside" / "x.htm") << "x";
    fs::create_symlink(base_ / "outside" / "x.htm", root_ / "link.htm");
    EXPECT_EQ(pageFile(root_, "news/today.htm"), root_ / "news" / "today.htm");
    // Both "../outside/x.htm" and "link.htm" lead to a file that exists, so they must be refused
    // for where it lies and not for being missing.
    for (const char* bad : {"", "/etc/passwd", "../outside/x.htm", "news", "missing.htm", "link.htm"})
        EXPECT_THROW(pageFile(root_, bad), fp::HostError) << bad;
}

TEST_F(DiskWebTest, AtomicWritesLeaveNoTemporaryFile)
{
    writeFileAtomic(root_ / "page.htm", "one");
    writeFileAtomic(root_ / "page.htm", "two");
    EXPECT_EQ(read(root_ / "page.htm"), "two");
    std::size_t entries = 0;
    // Counts the raw directory entries, because a listing through the web would leave a temporary
    // file out.
    for ([[maybe_unused]] auto& entry : fs::directory_iterator(root_))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

// The bytes a store holds follow its own reads and writes; any other change since refuses the
// save, writes nothing (no temporary file left either), and keeps refusing until the store reads
// the page again or takes it as it is now, which lets a save go over that change and no later one.
TEST_F(DiskWebTest, APageStoreWritesOverOnlyWhatItLastReadOrWrote)
{
    const std::string page = (root_ / "page.htm").string();
    // Gives true when the save is refused with PageChangedSinceRead, after checking what the
    // exception carries. A save that goes through gives false and has then written the bytes; any
    // other exception leaves the lambda and fails the test.
    const auto refused = [&](PageStore& store, const std::string& bytes) {
        try {
            store.write(bytes);
        } catch (const PageChangedSinceRead& e) {
            EXPECT_EQ(e.kept(), PageKept::OnDisk);
            EXPECT_EQ(std::string(e.what()), "The page " + page + " was changed on disk since it was opened.");
            return true;
        }
        return false;
    };
    write("page.htm", "one");
    auto store = diskPageStore(page);
    EXPECT_EQ(store->read(), "one");
    // The second save passes only because the store holds its own "two" after the first; if it
    // still compared with "one", it would refuse.
    for (const char* saved : {"two", "three"}) {
        store->write(saved);
        EXPECT_EQ(read(page), saved);
    }

    write("page.htm", "their"); // another program, the same size as the page it replaced
    EXPECT_TRUE(refused(*store, "mine"));
    EXPECT_TRUE(refused(*store, "mine")) << "a second save is refused too";
    EXPECT_EQ(read(page), "their");
    EXPECT_EQ(store->read(), "their");
    store->write("mine");
    EXPECT_EQ(read(page), "mine");

    write("page.htm", "later");
    EXPECT_TRUE(refused(*store, "kept"));
    // From here the store holds "later". The page then becomes "last", which differs again, so the
    // next save is refused until the page is taken once more.
    store->takeCurrentAsRead();
    write("page.htm", "last"); // changed again after it was taken
    EXPECT_TRUE(refused(*store, "kept"));
    EXPECT_EQ(read(page), "last");
    store->takeCurrentAsRead();
    store->write("kept");
    EXPECT_EQ(read(page), "kept");

    fs::remove(page);
    EXPECT_TRUE(refused(*store, "again"));
    EXPECT_FALSE(fs::exists(page)) << "a page deleted since is not made again";
    EXPECT_TRUE(fs::is_empty(root_)) << "no temporary file left";
    store->takeCurrentAsRead();
    store->write("again");
    EXPECT_EQ(read(page), "again") << "taken as gone, the page is made again";

    // The page exists and holds "again", yet this store writes over it, since nothing was read to
    // compare it with.
    diskPageStore(page)->write("new"); // a new page's store has read nothing it could hold
    EXPECT_EQ(read(page), "new");
}

TEST_F(DiskWebTest, FindLooksUpOneNameAsTheListingJudgesIt)
{
    fs::create_directories(base_ / "outside");
    std::ofstream(base_ / "outside" / "secret.txt") << "x";
    for (const char* file : {"ShopProperties.dat", "real.htm", ".hidden", ".fphost-tmp-1-abcdef"})
        write(file, "x");
    fs::create_directories(root_ / "images");
    fs::create_symlink(root_ / "real.htm", root_ / "alias.htm");
    fs::create_symlink(base_ / "outside" / "secret.txt", root_ / "secret.txt");
    fs::create_symlink(root_ / "gone.htm", root_ / "broken.htm");
    auto files = web()->RootFolder()->Files();
    std::vector<std::string> listed;
    // Collects files only, so "images", a folder, counts as not listed and Find must give nothing
    // for it.
    for (auto& file : files->Items())
        listed.push_back(file->Name());
    // Among them are names that differ from a real one only in case or by a closing space, links
    // out of the web or to nothing, and paths where a single name is wanted.
    for (const char* name : {"ShopProperties.dat", "shopproperties.dat", "ShopProperties.dat ",
                             "real.htm", ".hidden", "alias.htm", "secret.txt", "broken.htm", "images",
                             ".fphost-tmp-1-abcdef", "missing.htm", "", ".", "..", "images/x", "../shop"}) {
        const auto found = files->Find(name);
        // The expected answer is taken from the listing itself, so the two ways of judging a name
        // cannot drift apart unnoticed.
        const bool isListed = std::find(listed.begin(), listed.end(), name) != listed.end();
        EXPECT_EQ(found != nullptr, isListed) << '"' << name << '"';
        if (found) {
            EXPECT_EQ(found->Name(), name);
            EXPECT_EQ(found->Url(), web()->Url() + "/" + name);
        }
    }
    // If both the listing and Find gave nothing at all, the loop would pass; this asks for one
    // real hit.
    EXPECT_NE(files->Find("ShopProperties.dat"), nullptr);
}

// The host's temporary files in `folder`.
std::vector<fs::path> hostTempFiles(const fs::path& folder)
{
    // Reads the directory itself, as the web's listings hide these files, and does not look into
    // subfolders.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (fp::isTemporaryName(entry.path().filename().string()))
            found.push_back(entry.path());
    return found;
}

// A host killed while it copies a picture into `folder`: the copy reads from a pipe that is
// fed half the picture and then held open, so the writer is surely inside its write when it
// is killed. Gives the temporary file it left.
fs::path killedWhileCopyingInto(const fs::path& folder, const fs::path& scratch)
{
    const fs::path pipe = scratch / "picture.gif";
    if (::mkfifo(pipe.c_str(), 0600) != 0)
        throw std::runtime_error("no pipe");
    const pid_t writer = ::fork();
    // The child must not return into the test, where it would go on as a second test run and
    // delete the shared folder. It leaves through _exit whatever the copy does.
    if (writer == 0) {
        try {
            copyFileAtomic(pipe, folder / "picture.gif");
        } catch (...) {
        }
        ::_exit(1);
    }
    // Opening a pipe for writing waits until another process opens it for reading, so from here on
    // the child is inside its copy.
    std::ofstream feed(pipe, std::ios::binary);
    // The flush hands the bytes over at once. `feed` stays open until the function returns, so the
    // copy never sees the end of its source and cannot finish.
    feed << "GIF89a half a picture" << std::flush;
    // Waits up to 500 times 2 ms, about a second, for the temporary file. When the time runs out,
    // the check further down raises the error.
    for (int wait = 0; wait < 500 && hostTempFiles(folder).empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::kill(writer, SIGKILL);
    // Collecting the child's status makes its process id disappear; until then the killed process
    // still counts as existing.
    int status = 0;
    ::waitpid(writer, &status, 0);
    // The next call makes a pipe of the same name in the same scratch folder, and mkfifo fails
    // when the name is taken.
    fs::remove(pipe);
    const auto left = hostTempFiles(folder);
    // An existing picture.gif would mean the copy was completed, so the file left behind would not
    // be that of an interrupted write.
    if (left.size() != 1 || fs::exists(folder / "picture.gif"))
        throw std::runtime_error("the killed writer left no temporary file");
    return left.front();
}

TEST_F(DiskWebTest, OpeningAWebRemovesTheTemporaryFilesOfKilledHosts)
{
    write("images/logo.gif", "GIF");
    const fs::path inImages = killedWhileCopyingInto(root_ / "images", base_);
    const fs::path inRoot = killedWhileCopyingInto(root_, base_);
    // Keeps the name up to and including its last dash, as ".fphost-tmp-123-" from
    // ".fphost-tmp-123-4". With "99" added it makes another name of the same killed writer.
    const std::string killed = inRoot.filename().string().substr(0, inRoot.filename().string().rfind('-') + 1);
    const std::vector<fs::path> kept = {
        fs::path(fp::temporaryPathBeside((root_ / "index.htm").string())), // a live writer
        root_ / "images" / ".fphost-tmp-Q1w2E3",                             // no writer named
    };
    for (const auto& path : kept)
        std::ofstream(path) << "kept";
    fs::create_directories(base_ / "outside");
    // By its name this file would be removed if it lay in the web. Only its place outside,
    // reachable through the link `out`, keeps it.
    std::ofstream(base_ / "outside" / (killed + "99")) << "not the web's";
    fs::create_directory_symlink(base_ / "outside", root_ / "out");

    // The result is not needed: opening alone has to do the removal.
    web();
    EXPECT_FALSE(fs::exists(inImages));
    EXPECT_FALSE(fs::exists(inRoot));
    for (const auto& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(base_ / "outside" / (killed + "99"))) << "a link out of the web was followed";
    EXPECT_EQ(read(root_ / "images/logo.gif"), "GIF");
}

TEST(LocationAsMeant, TildeIsTheHomeFolderARelativeFolderIsInTheBaseAndAddressesStayAsGiven)
{
    // The base is put in front without resolving "..", so "../shop" keeps its dots. "~ann" is not
    // read as a user's home but as a folder name, the scheme of an address may be in capitals, and
    // an empty location stays empty instead of becoming the base.
    const std::pair<const char*, const char*> cases[] = {
        {"~", "/home/ann"},
        {"~/shop", "/home/ann/shop"},
        {"shop", "/work/dir/shop"},
        {"../shop", "/work/dir/../shop"},
        {"~ann/shop", "/work/dir/~ann/shop"},
        {"/srv/webs/shop", "/srv/webs/shop"},
        {"http://127.0.0.1:8080/shop", "http://127.0.0.1:8080/shop"},
        {"HTTPS://example.org/shop", "HTTPS://example.org/shop"},
        {"file:///srv/webs/shop", "file:///srv/webs/shop"},
        {"", ""},
    };
    for (const auto& [given, meant] : cases)
        EXPECT_EQ(locationAsMeant(given, "/home/ann", "/work/dir"), meant) << given;
}

} // namespace
} // namespace fphost
