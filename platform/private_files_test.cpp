/*
 * Checks folder and file modes, the sweep of leftover temporaries and the folder lock against a
 * real file system and real processes. Cases that need a dead or competing process fork a child,
 * which reports back through small files because it shares no memory with the parent. The lock
 * tests add a pipe, so that the parent decides when the child starts to compete.
 */
#include "platform/atomic_file.h"
#include "platform/private_files.h"
#include "platform/test_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fp {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const std::string& path)
{
    // lstat reports on a link itself, not on its target. A missing path gives 0, which fails each
    // of the mode expectations here.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

void touch(const std::string& path, mode_t mode)
{
    // The stream is closed at the end of this statement. The mode is then set explicitly, since
    // the umask narrows a new file's mode and writing to an existing file does not change it.
    std::ofstream(path) << "x";
    ::chmod(path.c_str(), mode);
}

// Runs `work` in a child process, which then kills itself: a writer killed in mid-work.
void inAKilledProcess(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // SIGKILL runs no destructors and flushes no buffers, so `work` must close its own streams
        // for their contents to reach the disk.
        work();
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Proves that the child reached the kill and did not exit early. The wait above has also
    // reaped it; an unreaped child would still occupy its pid.
    ASSERT_TRUE(WIFSIGNALED(status));
}

TEST(PrivateFiles, AFolderIsMadePrivateAndMendedWhenLooser)
{
    testing::TempHome home;
    const std::string fresh = home.path("a/b/fresh");
    preparePrivateFolder(fresh);
    EXPECT_EQ(modeOf(fresh), 0700u);

    const std::string loose = home.path("loose");
    fs::create_directory(loose);
    ::chmod(loose.c_str(), 0755);
    preparePrivateFolder(loose);
    EXPECT_EQ(modeOf(loose), 0700u);
    ::chmod(loose.c_str(), 0500);
    // 0500 has no group or other bits, so nothing is changed; setting a flat 0700 would fail here.
    preparePrivateFolder(loose);
    EXPECT_EQ(modeOf(loose), 0500u) << "a narrower folder is not opened up";
}

TEST(PrivateFiles, AFileLosesGroupAndOtherAccessButALinkIsLeftAlone)
{
    testing::TempHome home;
    const std::string file = home.path("registry.db");
    // The modes cover group and other together, group alone (0640) and other alone (0604); each
    // must come down to 0600.
    for (const mode_t mode : {0644, 0666, 0640, 0604}) {
        touch(file, mode);
        mendPrivateFile(file);
        EXPECT_EQ(modeOf(file), 0600u) << std::oct << mode;
    }
    touch(file, 0400);
    mendPrivateFile(file);
    EXPECT_EQ(modeOf(file), 0400u);

    const std::string target = home.path("elsewhere");
    touch(target, 0644);
    fs::create_symlink(target, home.path("link"));
    // The link is not a regular file to lstat, so it is passed over; following it would have
    // narrowed the target to 0600.
    mendPrivateFile(home.path("link"));
    EXPECT_EQ(modeOf(target), 0644u);
    EXPECT_NO_THROW(mendPrivateFile(home.path("missing")));
}

TEST(PrivateFiles, TemporariesOfAKilledWriterAreRemovedAndOthersKept)
{
    testing::TempHome home;
    const std::string folder = home.path("state/SomeAddIn");
    // Made directly and not with preparePrivateFolder, which would use up this process's one sweep
    // of the folder before the leftovers exist.
    fs::create_directories(folder);
    const std::string target = folder + "/ShopProperties.dat";
    std::string killedTemporary;
    inAKilledProcess([&] {
        // The child's name for its temporary file is made from its own pid.
        const std::string temporary = temporaryPathBeside(target);
        // The unnamed stream is flushed and closed when the statement ends, before the kill.
        std::ofstream(temporary) << "half of a file";
        std::ofstream(folder + "/killed.txt") << fs::path(temporary).filename().string();
    });
    std::ifstream(folder + "/killed.txt") >> killedTemporary;
    // Without this check, a temporary that never existed would pass for one that was swept.
    ASSERT_TRUE(fs::exists(folder + "/" + killedTemporary));
    // This name comes from the running test process, so it stands for a writer still at work.
    const std::string live = temporaryPathBeside(target);
    std::ofstream(live) << "being written";
    // Names that a loose pattern for temporaries could catch by mistake, along with the lock file
    // and the target itself.
    for (const char* name : {"ShopProperties.dat", "temp.txt", "notes.tmp.txt", ".lock"})
        std::ofstream(folder + "/" + name) << "kept";

    preparePrivateFolder(folder);
    EXPECT_FALSE(fs::exists(folder + "/" + killedTemporary));
    EXPECT_TRUE(fs::exists(live));
    for (const char* name : {"ShopProperties.dat", "temp.txt", "notes.tmp.txt", ".lock"})
        EXPECT_TRUE(fs::exists(folder + "/" + name)) << name;
}

TEST(PrivateFiles, AWorkingFileIsPrivateAndLeavesNoTemporary)
{
    testing::TempHome home;
    const std::string path = home.path("ShopProperties.dat");
    // Starting from an existing 0644 file shows that rewriting also narrows the mode, not just
    // that new files start out private.
    touch(path, 0644);
    writeWorkingFileBytes(path, "10442\r\n\r\n\r\nTab\r\n");
    EXPECT_EQ(modeOf(path), 0600u);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "10442\r\n\r\n\r\nTab\r\n");
    // Counts the entries of the home folder: exactly one means that just the file itself is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.root()), fs::directory_iterator()), 1);
}

// A child that takes the folder's lock once told to through `go` (it is started before the
// parent locks, so that it shares none of the parent's descriptors) and reports, through a
// file, when it had it.
pid_t lockInChild(const std::string& folder, const std::string& marker, int go, bool thenDie)
{
    const pid_t child = ::fork();
    if (child == 0) {
        char signal = 0;
        // Blocks until the parent writes its byte. Exit code 2 keeps a failed read apart from a
        // normal end, which is 0.
        if (::read(go, &signal, 1) != 1)
            ::_exit(2);
        {
            FolderLock lock(folder);
            // Written while the lock is held, so the marker's existence means that the child got
            // the lock.
            std::ofstream(marker) << "locked";
            // Dying here skips the destructor of `lock`, which leaves the release to the kernel.
            if (thenDie)
                ::kill(::getpid(), SIGKILL);
        }
        ::_exit(0);
    }
    return child;
}

class FolderLockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe(go), 0); }
    void TearDown() override
    {
        ::close(go[0]);
        ::close(go[1]);
    }
    void tellChild() { ASSERT_EQ(::write(go[1], "g", 1), 1); }

    testing::TempHome home;
    std::string marker = home.path("marker");
    // With -1 in both ends, TearDown closes no real descriptor if the pipe could not be made.
    int go[2] = {-1, -1};
};

TEST_F(FolderLockTest, KeepsOtherProcessesOutUntilReleased)
{
    const pid_t child = lockInChild(home.root(), marker, go[0], false);
    {
        FolderLock lock(home.root());
        tellChild();
        // Time for the child to wake and try repeatedly; its longest pause between tries is 16 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_FALSE(fs::exists(marker)) << "the other process took a held lock";
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(marker));
    // Releasing closes the descriptor but does not delete the lock file, so its mode can still be
    // checked.
    EXPECT_EQ(modeOf(home.path(".lock")), 0600u);
}

TEST_F(FolderLockTest, AKilledHolderReleasesIt)
{
    const pid_t child = lockInChild(home.root(), marker, go[0], true);
    tellChild();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(fs::exists(marker));
    const auto start = std::chrono::steady_clock::now();
    FolderLock lock(home.root());
    // Well under the 10 seconds a waiter would spend on a lock still held, so a stale lock cannot
    // pass unnoticed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

} // namespace
} // namespace fp
