/*
 * Checks the naming scheme of the temporaries and what replacing, conditional replacing and
 * creating leave on disk. The file tests work in a folder of their own and list it afterwards, so
 * a temporary left behind shows up as an extra entry. Several put the AtomicFile in an inner
 * scope, because its destructor does the clean-up that the checks after it look for.
 */
#include "platform/atomic_file.h"
#include "platform/folder_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fp {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public testing::FolderTest {};

TEST(AtomicFile, TemporaryNamesNameTheirWriter)
{
    // The part after the second dash just has to be there: 3000000000 and Ab12Cd both pass, while
    // ".fphost-tmp-12-" gives 0. The twenty-digit id gives 0 because it does not fit pid_t.
    const struct {
        std::string name;
        pid_t writer;
    } cases[] = {
        {".fphost-tmp-4242-0", 4242},
        {".fphost-tmp-17-3000000000", 17},
        {".fphost-tmp-99-Ab12Cd", 99}, // an earlier host's
        {"ShopProperties.dat", 0},
        {"index.htm.tmp.12.0", 0}, // an author's file, whatever it looks like
        {".fphost-tmp-", 0},
        {".fphost-tmp-abc-1", 0},
        {".fphost-tmp--1", 0},
        {".fphost-tmp-12-", 0},
        {".fphost-tmp-12", 0},
        {"x.fphost-tmp-12-1", 0},
        {".fphost-tmp-99999999999999999999-1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(temporaryWriter(c.name), c.writer) << c.name;
    const auto mine = fs::path(temporaryPathBeside("/some/folder/file.txt"));
    EXPECT_EQ(mine.parent_path(), "/some/folder");
    EXPECT_EQ(temporaryWriter(mine.filename().string()), ::getpid());
    // The same path gives two names, since the counter moves on with each call.
    EXPECT_NE(temporaryPathBeside("/f"), temporaryPathBeside("/f"));
}

TEST_F(AtomicFileTest, AtomicWriteReplacesTheFileAndLeavesNothingBehind)
{
    const std::string path = home.path("page.htm");
    writeFileBytesAtomic(path, "first");
    ::chmod(path.c_str(), 0640);
    // The length is given because the bytes hold a NUL: six letters, the NUL and 0xFF make 8, and
    // a plain literal would end at "second".
    writeFileBytesAtomic(path, std::string("second\0\xFF", 8));
    EXPECT_EQ(contentOf(path), std::string("second\0\xFF", 8));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a rewrite keeps the file's permissions";
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"page.htm"});
}

TEST_F(AtomicFileTest, AReplacementNotPlacedLeavesTheTargetAsItWas)
{
    const std::string path = home.path("page.htm");
    writeFileBytesAtomic(path, "old");
    {
        // Leaving this scope without a placing call makes the destructor close and unlink the
        // temporary.
        AtomicFile file(path);
        file.write("new, but never placed");
    }
    EXPECT_EQ(contentOf(path), "old");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"page.htm"});
}

TEST_F(AtomicFileTest, AConditionalReplacementAsksOnceTheNewBytesAreWhole)
{
    const std::string path = home.path("page.htm");
    for (const bool stillSo : {false, true}) {
        writeFileBytesAtomic(path, "old");
        AtomicFile file(path);
        file.write("new ");
        file.write("bytes");
        const bool placed = file.replaceTargetIf([&] {
            const auto entries = folderEntries();
            // The two entries are the target and the temporary. Both writes are already readable
            // in the temporary, while the target still has its old bytes.
            EXPECT_EQ(entries.size(), 2u);
            for (const auto& name : entries)
                EXPECT_EQ(contentOf(home.path(name)), name == "page.htm" ? "old" : "new bytes") << name;
            return stillSo;
        });
        EXPECT_EQ(placed, stillSo);
        EXPECT_EQ(contentOf(path), stillSo ? "new bytes" : "old");
    }
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"page.htm"});
}

TEST_F(AtomicFileTest, CreatingKeepsAFileAlreadyThere)
{
    const std::string path = home.path("secret.key");
    {
        AtomicFile first(path, 0600);
        first.write("first");
        EXPECT_TRUE(first.createTarget());
    }
    {
        // The link fails with EEXIST here, which createTarget reports as false and not as an
        // exception.
        AtomicFile second(path, 0600);
        second.write("second");
        EXPECT_FALSE(second.createTarget());
    }
    EXPECT_EQ(contentOf(path), "first");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"secret.key"});
}

TEST_F(AtomicFileTest, AFailureSaysWhichStepFailed)
{
    try {
        // The temporary would lie in the missing folder, so the constructor itself throws and the
        // next line is not reached.
        AtomicFile file(home.path("no/such/folder/page.htm"));
        ADD_FAILURE() << "no error";
    } catch (const ReplaceError& error) {
        EXPECT_EQ(error.step, ReplaceError::Step::Create);
        EXPECT_EQ(error.systemError, ENOENT);
    }
    const std::string folder = home.path("folder");
    fs::create_directory(folder);
    // Construction and writing succeed, because the temporary lies beside the folder and not in
    // it. The rename is the first step to fail, as a file cannot replace a directory.
    AtomicFile file(folder);
    file.write("a file cannot take a folder's place");
    try {
        file.replaceTarget();
        ADD_FAILURE() << "no error";
    } catch (const ReplaceError& error) {
        EXPECT_EQ(error.step, ReplaceError::Step::Place);
        EXPECT_EQ(error.systemError, EISDIR);
    }
}

} // namespace
} // namespace fp
