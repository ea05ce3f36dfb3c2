/*
 * Publishes a small web to a folder on disk and checks what is sent, refused or deleted, and in
 * what order. The fixture writes the same three files before each test, which then edits the web
 * or the destination and plans or publishes again. Each run is prepared afresh, so runs affect one
 * another through what lies on disk: the web, the destination and the record. The order of steps
 * in a test therefore matters: an edit made after a publish is a change against that publish's
 * record.
 */
#include "host/publish/publish_run.h"

#include "platform/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fphost::publish {
namespace {

namespace fs = std::filesystem;

void put(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the next step reads it. A file already there is replaced whole.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

using Paths = std::vector<std::string>;

class PublishToFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three files hold 25, 6 and 5 bytes, the 36 the progress test expects; changing a
        // text here changes that total.
        put(web_ / "index.htm", "<img src=images/logo.gif>");
        put(web_ / "images/logo.gif", "GIF89a");
        put(web_ / "news/today.htm", "today");
    }

    Outcome publishNow(const Options& options = {}, const ProgressSink& progress = {})
    {
        Prepared prepared = preparePublish("file://" + web_.string(), web_.string(), to_.string());
        return publish(prepared, options, progress);
    }

    Plan planNow() { return preparePublish("file://" + web_.string(), web_.string(), to_.string()).plan; }

    // Ticks the clock on so that a rewrite of a file gives it another time.
    static void later() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

    // Must stay declared before the two paths, which are built from it.
    fp::testing::TempHome home_;
    fs::path web_ = home_.path("web");
    // Not created in SetUp, so a first publish has to make both levels of it.
    fs::path to_ = home_.path("published/site");
};

TEST_F(PublishToFolder, SendsFoldersThenOtherFilesThenPagesAndAfterwardsOnlyWhatChanged)
{
    std::vector<std::string> order;
    const Outcome first = publishNow({}, [&](const Progress& p) {
        order.push_back(p.path);
        EXPECT_EQ(p.totalFiles, 3u);
        EXPECT_EQ(p.totalBytes, 36u);
        return true;
    });
    EXPECT_TRUE(first.failed.empty());
    // Folders are made without a progress call, so three files give three calls. The picture goes
    // first although its path sorts between the others' folders.
    EXPECT_EQ(order, (Paths{"images/logo.gif", "index.htm", "news/today.htm"}));
    EXPECT_EQ(bytesOf(to_ / "news/today.htm"), "today");
    std::vector<fs::perms> recordModes;
    // The web's own folder, images and news make the three records expected below.
    for (const auto& kept : fs::recursive_directory_iterator(home_.path("state/fphost/publish")))
        if (kept.is_regular_file() && kept.path().extension() == ".json")
            recordModes.push_back(fs::status(kept).permissions() & fs::perms::all);
    // One private file for each folder of the web.
    EXPECT_EQ(recordModes, std::vector<fs::perms>(3, fs::perms::owner_read | fs::perms::owner_write));

    EXPECT_TRUE(publishNow().sent.empty());
    // The same folder written another way is the same destination, with the same record.
    EXPECT_TRUE(preparePublish("file://" + web_.string(), web_.string(), to_.string() + "/").plan.learned.empty());
    later();
    put(web_ / "news/today.htm", "tomorrow");
    const Plan plan = planNow();
    EXPECT_EQ(plan.changed, Paths{"news/today.htm"});
    // The plan lists the top folder's page before the picture, so its order is not the order of
    // sending.
    EXPECT_EQ(plan.unchanged, (Paths{"index.htm", "images/logo.gif"}));
    EXPECT_EQ(publishNow().sent, Paths{"news/today.htm"});
    EXPECT_EQ(bytesOf(to_ / "news/today.htm"), "tomorrow");
}

TEST_F(PublishToFolder, AFileChangedAtTheDestinationIsAConflictOverwrittenOnlyWhenChosen)
{
    publishNow();
    later();
    // Both sides now differ from what the first publish recorded, which makes this a conflict and
    // not a plain change.
    put(to_ / "index.htm", "theirs");
    put(web_ / "index.htm", "ours");
    EXPECT_EQ(planNow().conflicts, Paths{"index.htm"});
    EXPECT_TRUE(publishNow().sent.empty());
    EXPECT_EQ(bytesOf(to_ / "index.htm"), "theirs");
    EXPECT_EQ(publishNow({.overwriteConflicts = true}).sent, Paths{"index.htm"});
    EXPECT_EQ(bytesOf(to_ / "index.htm"), "ours");
}

TEST_F(PublishToFolder, ACancelledPublishRunAgainSendsOnlyTheRest)
{
    int allowed = 1;
    // The first call sees 1 and lets the picture go; the second sees 0 and cancels before
    // index.htm is sent.
    const Outcome cut = publishNow({}, [&](const Progress&) { return allowed-- > 0; });
    EXPECT_TRUE(cut.cancelled);
    EXPECT_EQ(cut.sent, Paths{"images/logo.gif"});
    EXPECT_EQ(publishNow().sent, (Paths{"index.htm", "news/today.htm"}));
}

TEST_F(PublishToFolder, FilesTheWebLacksGoOnlyWhenAskedAndOnlyOnceEverythingWasWritten)
{
    put(to_ / "old.htm", "old");
    put(to_ / "gone/x.gif", "x");
    // A folder the web lacks is listed once by its own name, without gone/x.gif.
    EXPECT_EQ(planNow().extra, (Paths{"gone", "old.htm"}));
    EXPECT_TRUE(publishNow().deleted.empty());
    EXPECT_TRUE(fs::exists(to_ / "old.htm"));

    later();
    put(web_ / "index.htm", "new");
    Prepared prepared = preparePublish("file://" + web_.string(), web_.string(), to_.string());
    // Removed between planning and sending, so the plan still wants a page that can no longer be
    // read. That failure must hold back the deletions.
    fs::remove(web_ / "index.htm");
    const Outcome vanished = publish(prepared, {.deleteExtra = true}, {});
    // An assertion that ends the test, since the next lines index into the list.
    ASSERT_EQ(vanished.failed.size(), 2u);
    EXPECT_EQ(vanished.failed[0].path, "index.htm");
    EXPECT_NE(vanished.failed[0].text.find("no longer in the web"), std::string::npos);
    EXPECT_TRUE(vanished.deleted.empty());
    EXPECT_TRUE(fs::exists(to_ / "old.htm"));

    // With the page back nothing fails, and the same deletions now go ahead.
    put(web_ / "index.htm", "back");
    EXPECT_EQ(publishNow({.deleteExtra = true}).deleted, (Paths{"gone", "old.htm"}));
    EXPECT_FALSE(fs::exists(to_ / "gone"));
    EXPECT_FALSE(fs::exists(to_ / "old.htm"));
}

TEST_F(PublishToFolder, RefusesADestinationInsideOrAroundTheWebAndAWebWithoutFiles)
{
    // The web itself, a folder inside it and the folder holding it. In the last, the web's own
    // folder would count as extra and could be deleted.
    for (const fs::path& to : {web_, web_ / "copy", web_.parent_path()}) {
        SCOPED_TRACE(to.string());
        EXPECT_THROW(preparePublish("file://" + web_.string(), web_.string(), to.string()), fp::HostError);
    }
    const fs::path empty = home_.path("empty");
    // A folder alone does not make a web with files.
    fs::create_directories(empty / "folder");
    EXPECT_THROW(preparePublish("file://" + empty.string(), empty.string(), to_.string()), fp::HostError);
    // Every refusal came before anything was created at the destination.
    EXPECT_FALSE(fs::exists(to_));
}

} // namespace
} // namespace fphost::publish
