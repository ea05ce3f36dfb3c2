#include "host/window/main_window.h"

#include "platform/automation.h"
#include "platform/errors.h"
#include "platform/qt_test_app.h"
#include "platform/service_forms.h"
#include "platform/services.h"
#include "platform/test_home.h"

#include <QAccessible>
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace fphost {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fp::useAutomationServices();
        fp::automation::takeEvents();
        base_ = fs::temp_directory_path() / ("fphost-window-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        fs::create_directories(base_ / "web" / "images");
        std::ofstream(base_ / "web" / "index.htm") << "<p>home</p>";
        std::ofstream(base_ / "web" / "images" / "logo.gif") << "GIF";
    }
    void TearDown() override { fs::remove_all(base_); }

    std::string web() const { return (base_ / "web").string(); }
    QTreeWidget& folderList() { return *window_.findChild<QTreeWidget*>("FolderList"); }

    static QStringList texts(const QTreeWidgetItem* item)
    {
        QStringList all;
        for (int i = 0; i < item->childCount(); ++i) {
            all << item->child(i)->text(0);
            for (const auto& below : texts(item->child(i)))
                all << "  " + below;
        }
        return all;
    }

    fp::testing::TempHome home_; // the window reads the recent webs from the per-user settings
    fp::testing::ApplicationRunning running_;
    fs::path base_;
    std::shared_ptr<HostApplication> app_ =
        std::make_shared<HostApplication>(kDefaultVersion, std::make_shared<HostCommandBars>());
    MainWindow window_{app_};
};

TEST_F(MainWindowTest, TheFolderListShowsTheWebAndADoubleClickOpensAPage)
{
    ASSERT_TRUE(window_.openWeb(web()));
    ASSERT_EQ(folderList().topLevelItemCount(), 1);
    auto* root = folderList().topLevelItem(0);
    EXPECT_EQ(root->text(0).toStdString(), "file://" + web());
    EXPECT_EQ(texts(root), (QStringList{"images", "index.htm"})) << "a folder is read when first expanded";
    root->child(0)->setExpanded(true);
    EXPECT_EQ(texts(root), (QStringList{"images", "  logo.gif", "index.htm"}));
    emit folderList().itemDoubleClicked(root->child(1), 0);
    EXPECT_EQ(window_.page().page().relativePath(), "index.htm");
    EXPECT_EQ(window_.page().page().text(), "<p>home</p>");
    emit folderList().itemDoubleClicked(root->child(0), 0);
    EXPECT_EQ(window_.page().page().relativePath(), "index.htm") << "a folder opens no page";
}

TEST_F(MainWindowTest, ANewWebExistsWithItsStarterPageWhenTheEventIsRaised)
{
    const std::string folder = (base_ / "made" / "shop").string();
    bool starterThere = false;
    std::string url;
    auto sink = app_->connectOnWebNew([&](std::shared_ptr<fp::Web> made) {
        starterThere = fs::is_regular_file(fs::path(folder) / "index.htm");
        url = made->Url();
    });
    ASSERT_TRUE(window_.newWeb(folder));
    EXPECT_TRUE(starterThere);
    EXPECT_EQ(url, "file://" + folder);
    EXPECT_EQ(app_->ActiveWeb()->Url(), url);
    EXPECT_THROW(window_.newWeb(folder), fp::HostError) << "a folder with files in it is not made again";
}

TEST_F(MainWindowTest, AFailedOpenKeepsTheWebAndPageThatWereOpen)
{
    ASSERT_TRUE(window_.openWeb(web()));
    window_.openPage("index.htm");
    EXPECT_THROW(window_.openWeb((base_ / "none").string()), fp::HostError);
    EXPECT_THROW(window_.openPage("none.htm"), fp::HostError);
    EXPECT_EQ(app_->ActiveWeb()->Url(), "file://" + web());
    EXPECT_EQ(window_.page().page().relativePath(), "index.htm");
}

TEST(WindowTitle, NamesThePageTheWebAndTheHost)
{
    EXPECT_EQ(windowTitleFor("", "", false), "fphost");
    EXPECT_EQ(windowTitleFor("file:///home/ann/shop", "", false), "shop \u2013 fphost");
    EXPECT_EQ(windowTitleFor("file:///home/ann/shop", "news/today.htm", false),
              "news/today.htm \u2013 shop \u2013 fphost");
    EXPECT_EQ(windowTitleFor("file:///home/ann/shop", "index.htm", true), "*index.htm \u2013 shop \u2013 fphost");
    EXPECT_EQ(windowTitleFor("http://example.com/webs/shop/", "", false), "shop \u2013 fphost");
}

TEST_F(MainWindowTest, TheTitleFollowsThePageAndItsUnsavedChanges)
{
    ASSERT_TRUE(window_.openWeb(web()));
    window_.openPage("index.htm");
    EXPECT_EQ(window_.windowTitle().toStdString(), "index.htm \u2013 web \u2013 fphost");
    window_.page().editor()->insert(QStringLiteral("x"));
    EXPECT_EQ(window_.windowTitle().toStdString(), "*index.htm \u2013 web \u2013 fphost");
    window_.savePage();
    EXPECT_EQ(window_.windowTitle().toStdString(), "index.htm \u2013 web \u2013 fphost");
}

TEST_F(MainWindowTest, HostCommandsShowTheDesktopsStandardShortcuts)
{
    std::map<QString, QKeySequence> shortcuts;
    for (auto* menu : window_.menuBar()->findChildren<QMenu*>())
        for (auto* action : menu->actions())
            shortcuts[action->text()] = action->shortcut();
    const std::pair<const char*, QKeySequence::StandardKey> expected[] = {
        {"&Open Web...", QKeySequence::Open}, {"Close &Page", QKeySequence::Close},
        {"&Save", QKeySequence::Save},        {"E&xit", QKeySequence::Quit},
        {"&Undo", QKeySequence::Undo},        {"&Redo", QKeySequence::Redo},
        {"&Find and Replace...", QKeySequence::Find}, {"Find &Next", QKeySequence::FindNext},
        {"&Refresh Folder List", QKeySequence::Refresh},
    };
    for (const auto& [caption, key] : expected) {
        ASSERT_TRUE(shortcuts.count(caption)) << caption;
        // A platform may bind no key to one of them (the offscreen one has no Quit).
        EXPECT_EQ(shortcuts[caption], QKeySequence::keyBindings(key).value(0)) << caption;
    }
    EXPECT_EQ(shortcuts["&Save"], QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(shortcuts["&Refresh Folder List"], QKeySequence(QStringLiteral("F5")));
}

TEST_F(MainWindowTest, AnOpenerThatFailsIsToldInAMessageBox)
{
    const fs::path bin = base_ / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 4\n";
    ::chmod((bin / "xdg-open").c_str(), 0755);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    fp::setAddressOpenerService(fp::makeDesktopAddressOpener());
    ASSERT_TRUE(window_.openWeb(web()));
    window_.openPage("index.htm");
    window_.previewInBrowser();
    std::vector<nlohmann::json> boxes;
    QElapsedTimer waited;
    waited.start();
    while (boxes.empty() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        boxes = fp::automation::takeEvents();
    }
    ::setenv("PATH", path.c_str(), 1);
    fp::setAddressOpenerService(fp::makeAutomationAddressOpener());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["type"], "msgbox");
    EXPECT_EQ(boxes[0]["text"], "The address " + (fs::path(web()) / "index.htm").string() +
                                    " could not be opened: xdg-open ended with status 4.");
}

TEST_F(MainWindowTest, ActiveDocumentFailsWithNoPageOpen)
{
    EXPECT_THROW(app_->ActiveDocument(), fp::HostError);
    ASSERT_TRUE(window_.openWeb(web()));
    window_.openPage("index.htm");
    EXPECT_NE(app_->ActiveDocument(), nullptr);
    ASSERT_TRUE(window_.closeWeb());
    EXPECT_THROW(app_->ActiveDocument(), fp::HostError);
    EXPECT_EQ(app_->ActiveWeb(), nullptr);
}

TEST_F(MainWindowTest, TheEditorAndTheFolderListHaveAccessibleNames)
{
    for (QWidget* widget : {static_cast<QWidget*>(window_.page().editor()), static_cast<QWidget*>(&folderList())}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << widget->metaObject()->className();
    }
}

TEST_F(MainWindowTest, AddinsStatusTextsReachTheStatusBar)
{
    app_->setStatusBar("Done.");
    EXPECT_EQ(window_.statusBar()->currentMessage(), "Done.");
}

} // namespace
} // namespace fphost
