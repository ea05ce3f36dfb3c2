/*
 * Checks RecoveryFiles on a real folder under a temporary home. A dead host is a forked child that
 * leaves through _exit: its lock file stays on disk, while the kernel releases its flock. Running
 * hosts are simply more RecoveryFiles objects in the test process, which works because each opens
 * its lock file itself and flock tells such opens apart even within one process.
 */
#include "host/page/recovery_files.h"

#include "platform/ansi.h"
#include "platform/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fphost {
namespace {

namespace fs = std::filesystem;

class RecoveryFilesTest : public ::testing::Test {
protected:
    // Declared before `folder`, so it is in place when defaultFolder() looks up the state folder.
    fp::testing::TempHome home;
    std::string folder = RecoveryFiles::defaultFolder();

    std::vector<std::string> pageFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".page")
                files.push_back(entry.path().string());
        return files;
    }
    // A host that keeps these pages and dies without a word, as kill -9 leaves it.
    void hostThatDies(const std::vector<KeptPage>& pages) const
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Not deleted: the destructor would unlink the lock file, which a killed host cannot
            // do.
            auto* files = new RecoveryFiles(folder);
            for (const auto& page : pages)
                files->keep(page);
            ::_exit(0);
        }
        int status = 0;
        // Once the child is reaped its descriptors are closed, so the next host finds the lock
        // free without a race.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

const KeptPage kIndex{"file:///w", "index.htm", "caf\xC3\xA9 edited", "base-1"};
const KeptPage kOther{"file:///w", "b/other.htm", "other edited", "base-2"};

TEST_F(RecoveryFilesTest, APageIsKeptInOnePrivateFileUntilDropped)
{
    RecoveryFiles files(folder);
    files.keep(kIndex);
    files.keep({kIndex.web, kIndex.path, "edited again", kIndex.base});
    const auto kept = pageFiles();
    ASSERT_EQ(kept.size(), 1u);
    struct stat info {};
    ASSERT_EQ(::stat(kept[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(fp::readFileBytes(kept[0]).find("edited again"), std::string::npos);
    files.drop(kIndex.web, kIndex.path);
    EXPECT_TRUE(pageFiles().empty());
}

TEST_F(RecoveryFilesTest, TheFilesOfAHostThatDiedAreTakenOverOnceAndThoseOfARunningOneNever)
{
    RecoveryFiles running(folder);
    running.keep(kOther);
    hostThatDies({kIndex, kOther});

    RecoveryFiles next(folder);
    const auto orphans = next.takeOrphans();
    // The running host keeps kOther too, so a count of two shows that its copy was left alone.
    ASSERT_EQ(orphans.pages.size(), 2u);
    EXPECT_EQ(orphans.pages[0].page.path, kIndex.path);
    EXPECT_EQ(orphans.pages[0].page.text, kIndex.text);
    EXPECT_EQ(orphans.pages[0].page.base, kIndex.base);
    EXPECT_EQ(orphans.pages[1].page.path, kOther.path);
    EXPECT_TRUE(orphans.unreadable.empty());
    // Taken: another host that starts finds none of them, and not the running host's either.
    RecoveryFiles third(folder);
    EXPECT_TRUE(third.takeOrphans().pages.empty());
    // One page of the running host, and two that now bear the id of `next`.
    EXPECT_EQ(pageFiles().size(), 3u);
    next.discard(orphans.pages[0]);
    EXPECT_FALSE(fs::exists(orphans.pages[0].file));
}

TEST_F(RecoveryFilesTest, AFileThatCannotBeReadIsRemovedAndNamed)
{
    hostThatDies({kIndex});
    const auto kept = pageFiles();
    ASSERT_EQ(kept.size(), 1u);
    // The temporary stream closes at the end of the statement, so the bad text is in the file
    // before the scan.
    std::ofstream(kept[0], std::ios::trunc) << "{not json";
    RecoveryFiles next(folder);
    const auto orphans = next.takeOrphans();
    EXPECT_TRUE(orphans.pages.empty());
    EXPECT_EQ(orphans.unreadable, kept);
    EXPECT_TRUE(pageFiles().empty());
}

TEST(PageFingerprint, TellsChangedBytes)
{
    EXPECT_EQ(pageFingerprint("<p>a</p>"), pageFingerprint("<p>a</p>"));
    EXPECT_NE(pageFingerprint("<p>a</p>"), pageFingerprint("<p>b</p>"));
    // The length is part of the fingerprint: 0 against 1 here.
    EXPECT_NE(pageFingerprint(""), pageFingerprint(std::string(1, '\0')));
}

} // namespace
} // namespace fphost
