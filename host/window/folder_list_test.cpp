/*
 * Checks the folder list against a small real folder under the temporary directory: which rows it
 * holds, in what order, and whether they survive a new reading. The first test asks for the
 * readings itself; the second waits for the list to notice changes. The fixture makes the files
 * and shows the web before each test, so a test starts with the root read and both subfolders
 * unread.
 */
#include "host/window/folder_list.h"

#include "host/webs/web_disk.h"
#include "platform/qt_test_app.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fphost {
namespace {

class FolderListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run side by side out of each other's
        // files.
        web_ = fs::temp_directory_path() / ("fphost-folders-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(web_);
        fs::create_directories(web_ / "images");
        fs::create_directories(web_ / "news");
        touch("index.htm");
        touch("images/logo.gif");
        touch("news/a.htm");
        list_.showWeb(openDiskWeb(web_.string()));
    }
    void TearDown() override { fs::remove_all(web_); }

    void touch(const std::string& relative) { std::ofstream(web_ / relative) << "x"; }
    std::vector<std::string> paths() const
    {
        std::vector<std::string> all;
        for (const auto& row : list_.rows())
            all.push_back(row.path);
        return all;
    }
    QTreeWidgetItem* item(const std::string& path) const
    {
        for (QTreeWidgetItemIterator it(const_cast<FolderList*>(&list_)); *it; ++it)
            if (FolderList::pathOf(**it) == path)
                return *it;
        return nullptr;
    }
    // Lets the watcher's notices in, for as long as the condition needs (bounded).
    template <typename Condition>
    bool soon(Condition condition)
    {
        // Notices and queued readings get in only while events are run. The loop ends as soon as
        // the condition holds; after 5000 ms the last check decides.
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // Declared before list_: members are made in this order and destroyed in reverse, and a widget
    // may exist only while there is a QApplication.
    fp::testing::ApplicationRunning app_;
    fs::path web_;
    FolderList list_;
};

TEST_F(FolderListTest, ReadingAFolderAgainKeepsTheRowsThatStayAndTheirState)
{
    EXPECT_EQ(paths(), (std::vector<std::string>{"", "images", "news", "index.htm"}));
    auto* news = item("news");
    list_.setExpanded("news", true);
    list_.setExpanded("images", true);
    // Leaves "images" read but collapsed, the state that has to survive the readings below.
    list_.setExpanded("images", false);
    EXPECT_EQ(paths(), (std::vector<std::string>{"", "images", "images/logo.gif", "news", "news/a.htm", "index.htm"}))
        << "a folder once read keeps its rows when collapsed";
    list_.setCurrentItem(item("news/a.htm"));
    list_.markOpenPage("news/a.htm");

    // The new names sort on either side of a.htm, so rows go in both before and after the current,
    // marked one.
    touch("news/0.htm");
    touch("news/b.htm");
    fs::remove(web_ / "index.htm");
    touch("about.htm");
    list_.refreshFolder("news");
    // index.htm is still listed and about.htm is not, because the root was not read again. This
    // test runs no events, so no watcher notice can change the rows in between.
    EXPECT_EQ(paths(), (std::vector<std::string>{"", "images", "images/logo.gif", "news", "news/0.htm", "news/a.htm",
                                                 "news/b.htm", "index.htm"}))
        << "only the folder asked for is read";
    list_.refresh();
    EXPECT_EQ(paths(), (std::vector<std::string>{"", "images", "images/logo.gif", "news", "news/0.htm", "news/a.htm",
                                                 "news/b.htm", "about.htm"}));
    EXPECT_EQ(item("news"), news) << "a row that stays is not made again";
    EXPECT_TRUE(news->isExpanded());
    EXPECT_FALSE(item("images")->isExpanded());
    EXPECT_EQ(list_.currentItem(), item("news/a.htm"));
    EXPECT_TRUE(item("news/a.htm")->font(0).bold());
    EXPECT_FALSE(item("news/b.htm")->font(0).bold());
}

TEST_F(FolderListTest, ChangesOnDiskShowWithoutBeingAskedFor)
{
    auto web = openDiskWeb(web_.string());
    list_.showWeb(web);
    web->RootFolder()->Folders()->Add("made");
    EXPECT_TRUE(soon([&] { return item("made") != nullptr; }));
    list_.setExpanded("made", true);
    // Written straight to disk, past the web's objects, so the watcher alone can report it. It
    // watches "made" since the expanding above.
    touch("made/new.htm");
    EXPECT_TRUE(soon([&] { return item("made/new.htm") != nullptr; })) << "a folder read is watched";
    list_.setExpanded("images", true);
    fs::remove(web_ / "images" / "logo.gif");
    EXPECT_TRUE(soon([&] { return item("images/logo.gif") == nullptr; }));
}

} // namespace
} // namespace fphost
