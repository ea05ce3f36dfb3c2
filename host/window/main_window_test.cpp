/*
 * Drives a real main window through its operations, menu actions and widget signals, and checks
 * what the user and the add-ins would meet: folder rows, titles, tabs, message boxes and files on
 * disk. The base fixture writes a small web into a temporary folder and puts automation services
 * in place of the platform's, so that message boxes become recorded events. An answer to a box is
 * queued before the step that asks, as the question comes while that step runs. The tab tests
 * build on this with a second page and the web already open.
 */
#include "host/window/main_window.h"

#include "host/window/bar_view.h"
#include "host/window/folder_list.h"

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
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace fphost {
namespace {

// The members are built before SetUp runs, so the window exists before the web is on disk. No web
// is open at the start: a test of this fixture opens one itself when it needs it.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set anew before each test, as a test may have replaced one of the services; the one
        // about the failing opener does.
        fp::useAutomationServices();
        // Events left by an earlier test are dropped, so that a count of message boxes starts from
        // none.
        fp::automation::takeEvents();
        // The process id and the test's name keep test programs that run at the same time out of
        // each other's folders.
        base_ = fs::temp_directory_path() / ("fphost-window-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before its TearDown may have left this folder, and its files would show
        // up as rows of the web.
        fs::remove_all(base_);
        fs::create_directories(base_ / "web" / "images");
        // Tests count characters in this text: in "<p>home</p>" the h is character 3.
        std::ofstream(base_ / "web" / "index.htm") << "<p>home</p>";
        std::ofstream(base_ / "web" / "images" / "logo.gif") << "GIF";
    }
    void TearDown() override { fs::remove_all(base_); }

    std::string web() const { return (base_ / "web").string(); }
    QTreeWidget& folderList() { return *window_.findChild<QTreeWidget*>("FolderList"); }

    // Lists the rows below the item depth first, with two more spaces for each level down, so that
    // one comparison covers names, order and nesting. A file in the folder images comes out as "
    // logo.gif".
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

    // The members are built in this order and destroyed in reverse, so the temporary home and the
    // running application are there for the window's whole life.
    fp::testing::TempHome home_; // the window reads the recent webs from the per-user settings
    fp::testing::ApplicationRunning running_;
    fs::path base_;
    // Shared with the window: a test calls it as an add-in would and then looks at what the window
    // did.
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
    // The signal is emitted by hand in place of a real double-click. Child 1 is index.htm, since
    // the folder images comes before it.
    emit folderList().itemDoubleClicked(root->child(1), 0);
    EXPECT_EQ(window_.page().page().relativePath(), "index.htm");
    EXPECT_EQ(window_.page().page().text(), "<p>home</p>");
    emit folderList().itemDoubleClicked(root->child(0), 0);
    EXPECT_EQ(window_.page().page().relativePath(), "index.htm") << "a folder opens no page";
}

TEST_F(MainWindowTest, ANewWebExistsWithItsStarterPageWhenTheEventIsRaised)
{
    // The parent folder "made" does not exist either, so making the web has to create both levels.
    const std::string folder = (base_ / "made" / "shop").string();
    bool starterThere = false;
    std::string url;
    auto sink = app_->connectOnWebNew([&](std::shared_ptr<fp::Web> made) {
        // Looked up inside the handler: a check after newWeb has returned could not tell whether
        // the page was there when the event came.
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
    // The folder does not exist, and the failure has to come before the open page is given up: the
    // checks below find both the old web and its page still current.
    EXPECT_THROW(window_.openWeb((base_ / "none").string()), fp::HostError);
    EXPECT_THROW(window_.openPage("none.htm"), fp::HostError);
    EXPECT_EQ(app_->ActiveWeb()->Url(), "file://" + web());
    EXPECT_EQ(window_.page().page().relativePath(), "index.htm");
}

TEST(WindowTitle, NamesThePageTheWebAndTheHost)
{
    // With neither a page nor a web the host's name stands alone, without a dash before it.
    EXPECT_EQ(windowTitleFor("", "", false), "fphost");
    EXPECT_EQ(windowTitleFor("file:///home/ann/shop", "", false), "shop \u2013 fphost");
    // The page keeps its whole path below the web, while the web gives just the last part of its
    // address.
    EXPECT_EQ(windowTitleFor("file:///home/ann/shop", "news/today.htm", false),
              "news/today.htm \u2013 shop \u2013 fphost");
    EXPECT_EQ(windowTitleFor("file:///home/ann/shop", "index.htm", true), "*index.htm \u2013 shop \u2013 fphost");
    // A slash at the end of the address does not count as an empty last part.
    EXPECT_EQ(windowTitleFor("http://example.com/webs/shop/", "", false), "shop \u2013 fphost");
}

TEST_F(MainWindowTest, TheTitleFollowsThePageAndItsUnsavedChanges)
{
    ASSERT_TRUE(window_.openWeb(web()));
    window_.openPage("index.htm");
    EXPECT_EQ(window_.windowTitle().toStdString(), "index.htm \u2013 web \u2013 fphost");
    // Inserted in the editor widget itself, so the mark has to reach the title by way of the
    // editor's modification signal, as it does when the author types.
    window_.page().editor()->insert(QStringLiteral("x"));
    EXPECT_EQ(window_.windowTitle().toStdString(), "*index.htm \u2013 web \u2013 fphost");
    window_.savePage();
    EXPECT_EQ(window_.windowTitle().toStdString(), "index.htm \u2013 web \u2013 fphost");
}

TEST_F(MainWindowTest, StartUpRendersTheBarsOnceWithWhatAnAddInAddedBeforeTheEventLoop)
{
    // The button is added after the window was built but before any event is processed. Rendering
    // waits for the event loop, so one pass covers the host's own commands and this one.
    auto tools = app_->bars()->hostMenu(kToolsMenu);
    auto shop = std::static_pointer_cast<HostButton>(tools->CommandBar()->Controls()->Add(fp::ControlType::Button));
    shop->setCaption("&Shop");
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.barView().renders(), 1);
    ASSERT_NE(window_.barView().actionOf(shop), nullptr);
    EXPECT_EQ(window_.barView().actionOf(shop)->text(), "&Shop");
}

TEST_F(MainWindowTest, HostCommandsShowTheDesktopsStandardShortcuts)
{
    // Rendering would otherwise wait for the event loop, and the menus would not have their
    // actions yet.
    window_.barView().flush();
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
        {"Nex&t Page", QKeySequence::NextChild}, {"Pre&vious Page", QKeySequence::PreviousChild},
        {"New Pa&ge...", QKeySequence::New},     {"Save &As...", QKeySequence::SaveAs},
        {"Select A&ll", QKeySequence::SelectAll},
    };
    for (const auto& [caption, key] : expected) {
        // Asked before the lookup below, because operator[] of the map adds an empty shortcut for
        // a caption it does not have, and that would pass where the platform binds no key.
        ASSERT_TRUE(shortcuts.count(caption)) << caption;
        // A platform may bind no key to one of them (the offscreen one has no Quit).
        EXPECT_EQ(shortcuts[caption], QKeySequence::keyBindings(key).value(0)) << caption;
    }
    // Two keys are also checked by their names: if the platform gave no bindings at all, the loop
    // above would compare empty with empty and pass.
    EXPECT_EQ(shortcuts["&Save"], QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(shortcuts["&Refresh Folder List"], QKeySequence(QStringLiteral("F5")));
}

TEST_F(MainWindowTest, AnOpenerThatFailsIsToldInAMessageBox)
{
    const fs::path bin = base_ / "bin";
    fs::create_directories(bin);
    // A script under the opener's name that ends with status 4, the number the message box has to
    // repeat.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 4\n";
    ::chmod((bin / "xdg-open").c_str(), 0755);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    // This opener starts xdg-open, and the script's folder leads PATH, so the script is found
    // before an installed one.
    fp::setAddressOpenerService(fp::makeDesktopAddressOpener());
    ASSERT_TRUE(window_.openWeb(web()));
    window_.openPage("index.htm");
    window_.previewInBrowser();
    std::vector<nlohmann::json> boxes;
    QElapsedTimer waited;
    waited.start();
    // The opener's end is noticed through the event loop, so events are processed until a box
    // turns up, for five seconds at the longest. The loop stops at the first batch of events that
    // is not empty.
    while (boxes.empty() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        boxes = fp::automation::takeEvents();
    }
    ::setenv("PATH", path.c_str(), 1);
    // PATH and the opener hold for the whole process. Both are put back before the first ASSERT,
    // as one that fails leaves the test at once.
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
    // Having no web is told by nullptr, whereas having no document raises an error.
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

TEST_F(MainWindowTest, TheWindowStartsWithoutAnEditorAndLooksAsItsEmptyEditorDoes)
{
    window_.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window_.findChildren<QsciScintilla*>().isEmpty()) << "an editor is made before a page opens";
    // Taken while there is no editor, to be compared pixel for pixel with the window once it has
    // one.
    const QImage withoutEditor = window_.grab().toImage();
    // Called for its effect alone: asking for the current page makes the editor.
    window_.page();
    QCoreApplication::processEvents();
    ASSERT_FALSE(window_.findChildren<QsciScintilla*>().isEmpty()) << "asking for the editor makes it";
    EXPECT_EQ(window_.grab().toImage(), withoutEditor);
}

class PageTabsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        std::ofstream(base_ / "web" / "about.htm") << "<p>about</p>";
        // A fatal failure here keeps the test's body from running on a window without a web.
        ASSERT_TRUE(window_.openWeb(web()));
    }
    // Opens the page and types `typed` at character `at` of it, as the author does.
    void openAndType(const std::string& page, std::size_t at, const char* typed)
    {
        window_.openPage(page);
        // Equal ends make an empty selection, so this places the caret and the text is added
        // without replacing any: "x" at 3 gives "<p>xhome</p>".
        window_.page().selectChars(at, at);
        window_.page().editor()->insert(QString::fromUtf8(typed));
    }
    std::vector<std::string> tabPaths() const
    {
        std::vector<std::string> paths;
        for (const auto* editor : window_.tabs().openPages())
            paths.push_back(editor->page().relativePath());
        return paths;
    }
    // Takes the recorded events and keeps the texts of the message boxes. Events of other types
    // are dropped with them, so a second call tells just what came since the first.
    static std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& event : fp::automation::takeEvents())
            if (event["type"] == "msgbox")
                texts.push_back(event["text"]);
        return texts;
    }
};

TEST_F(PageTabsTest, EachTabKeepsItsPagesTextSelectionScrollAndUndo)
{
    std::string lines;
    for (int line = 0; line < 200; ++line)
        lines += "<p>line " + std::to_string(line) + "</p>\n";
    std::ofstream(base_ / "web" / "long.htm") << lines;
    window_.show();
    window_.openPage("long.htm");
    window_.page().editor()->SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE, 120UL);
    openAndType("index.htm", 3, "x");
    // In "<p>xhome</p>" characters 1 to 4 are "p>x". This selection has to survive the opening of
    // the next page.
    window_.page().selectChars(1, 4);
    openAndType("about.htm", 0, "y");
    EXPECT_EQ(tabPaths(), (std::vector<std::string>{"long.htm", "index.htm", "about.htm"}));
    EXPECT_EQ(window_.tabs().tabText(1).toStdString(), "*index.htm") << "a changed page's tab is marked";
    EXPECT_EQ(window_.tabs().tabText(0).toStdString(), "long.htm");
    EXPECT_TRUE(boxTexts().empty()) << "opening another page asks nothing";
    window_.openPage("long.htm");
    EXPECT_EQ(window_.page().firstLineShown(), 120u);

    window_.openPage("index.htm");
    EXPECT_EQ(window_.page().page().relativePath(), "index.htm") << "its tab is made current";
    EXPECT_EQ(window_.page().page().text(), "<p>xhome</p>");
    EXPECT_EQ(window_.page().selectionChars(), std::make_pair(std::size_t{1}, std::size_t{4}));
    window_.page().editor()->undo();
    EXPECT_EQ(window_.page().page().text(), "<p>home</p>");
    // Nothing is left to undo on this page, as loading it is no undo step. This second undo must
    // neither empty the page nor reach the edit in another tab.
    window_.page().editor()->undo();
    EXPECT_EQ(window_.tabs().editorOf("about.htm")->page().text(), "y<p>about</p>")
        << "undo takes back only the current page's edits";
}

TEST_F(PageTabsTest, AddinsPasteIntoTheCurrentTab)
{
    window_.openPage("index.htm");
    window_.openPage("about.htm");
    // Made anew for each paste, from whichever page is current then. The cast gives a range
    // because both pages are HTML and in the Normal view; otherwise the selection gives an object
    // that is no text range.
    auto range = [&] {
        return std::dynamic_pointer_cast<fp::TextRange>(app_->ActiveDocument()->selection()->createRange());
    };
    EXPECT_EQ(app_->ActiveDocument()->url(), "file://" + web() + "/about.htm");
    // A page just opened has its caret at the start, so the paste lands before the text.
    range()->pasteHTML("<b>a</b>");
    window_.tabs().select(*window_.tabs().editorOf("index.htm"));
    EXPECT_EQ(app_->ActiveDocument()->url(), "file://" + web() + "/index.htm");
    range()->pasteHTML("<b>i</b>");
    EXPECT_EQ(window_.tabs().editorOf("about.htm")->page().text(), "<b>a</b><p>about</p>");
    EXPECT_EQ(window_.tabs().editorOf("index.htm")->page().text(), "<b>i</b><p>home</p>");
}

TEST_F(PageTabsTest, AMiddleClickOnATabClosesItsPage)
{
    window_.openPage("index.htm");
    openAndType("about.htm", 0, "a");
    auto* bar = window_.tabs().tabBar();
    const auto middleClick = [&](int index) {
        const QPointF at = bar->tabRect(index).center();
        // Just the release is sent, without a press before it: the release is what closes the tab.
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::MiddleButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &release);
    };
    // The page index.htm has no edits and closes unasked. The tab of about.htm then moves to index
    // 0, where the second click meets it.
    middleClick(0);
    EXPECT_EQ(tabPaths(), (std::vector<std::string>{"about.htm"}));
    fp::automation::queueMessageBoxAnswer(fp::MsgAnswer::Cancel);
    middleClick(0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Save changes to about.htm?"}));
    EXPECT_EQ(tabPaths(), (std::vector<std::string>{"about.htm"}));
}

TEST_F(PageTabsTest, ClosingTheWebAsksForEachChangedPageAndCancelKeepsThemAll)
{
    std::ofstream(base_ / "web" / "plain.htm") << "<p>plain</p>";
    openAndType("index.htm", 0, "i");
    // An unchanged page between the two changed ones: it must bring no question, and it has to be
    // among the pages kept after the Cancel.
    window_.openPage("plain.htm");
    openAndType("about.htm", 0, "a");
    fp::automation::queueMessageBoxAnswer(fp::MsgAnswer::No);
    fp::automation::queueMessageBoxAnswer(fp::MsgAnswer::Cancel);
    EXPECT_FALSE(window_.closeWeb());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Save changes to index.htm?", "Save changes to about.htm?"}));
    EXPECT_EQ(tabPaths(), (std::vector<std::string>{"index.htm", "plain.htm", "about.htm"}));
    EXPECT_TRUE(window_.tabs().editorOf("index.htm")->page().isModified()) << "a No before the Cancel drops nothing";
    EXPECT_NE(app_->ActiveWeb(), nullptr);

    // The first attempt used up both answers, so two more are queued: No drops the edit of
    // index.htm, and Yes saves about.htm.
    fp::automation::queueMessageBoxAnswer(fp::MsgAnswer::No);
    fp::automation::queueMessageBoxAnswer(fp::MsgAnswer::Yes);
    EXPECT_TRUE(window_.closeWeb());
    EXPECT_TRUE(tabPaths().empty());
    EXPECT_TRUE(window_.tabs().tabBar()->isHidden()) << "no tabs with no page open";
    // Read from disk, since the tab is gone by now: the file shows that the page was written
    // before it closed.
    std::ifstream saved(base_ / "web" / "about.htm");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "a<p>about</p>");
}

TEST_F(PageTabsTest, WordWrapHoldsInEveryTabAndInTabsOpenedAfter)
{
    window_.openPage("index.htm");
    const auto wraps = [&] {
        std::vector<bool> all;
        for (const auto* editor : window_.tabs().openPages())
            all.push_back(editor->editor()->wrapMode() == QsciScintilla::WrapWord);
        return all;
    };
    // Set on the tabs and not on one editor, with index.htm open already and about.htm still to
    // come, so both ways of reaching a tab are covered.
    window_.tabs().setWordWrap(true);
    window_.openPage("about.htm");
    EXPECT_EQ(wraps(), (std::vector<bool>{true, true}));
    window_.tabs().setWordWrap(false);
    EXPECT_EQ(wraps(), (std::vector<bool>{false, false}));
}

TEST_F(PageTabsTest, NewPageAsksForANameInTheFolderSelectedInTheFolderList)
{
    struct Case {
        const char* selected; // a row's path; nullptr: no row selected
        const char* name;
        const char* made;
    };
    // A file's row stands for the folder the file is in: with images/logo.gif selected, three.htm
    // is made in images. The root's row has the empty path, which is another case than no row
    // selected, though both lead to the root.
    const Case cases[] = {
        {nullptr, "one.htm", "one.htm"},
        {"images", "two.htm", "images/two.htm"},
        {"images/logo.gif", "three.htm", "images/three.htm"},
        {"", "four.htm", "four.htm"},
    };
    // The row of logo.gif exists once its folder has been expanded, and the third case selects it.
    folderList().topLevelItem(0)->child(0)->setExpanded(true);
    window_.barView().flush();
    // The command is private to the window, so it is reached as the user reaches it, by the menu
    // action with this caption.
    auto* newPage = [&]() -> QAction* {
        for (auto* menu : window_.menuBar()->findChildren<QMenu*>())
            for (auto* action : menu->actions())
                if (action->text() == "New Pa&ge...")
                    return action;
        return nullptr;
    }();
    ASSERT_NE(newPage, nullptr);
    for (const auto& c : cases) {
        QTreeWidgetItem* row = nullptr;
        // Walks the rows of all levels. With no row asked for, the condition is false at once: row
        // stays null, and the null pointer is not compared with a path.
        for (QTreeWidgetItemIterator it(&folderList()); c.selected && *it; ++it)
            if (FolderList::pathOf(**it) == c.selected)
                row = *it;
        folderList().setCurrentItem(row);
        std::vector<std::string> proposed;
        // Answers the name question with the case's name and keeps the names proposed. It is set
        // in each turn because it refers to that turn's variables.
        window_.setNameAsker([&](const std::string&, const std::vector<std::string>& offered) {
            proposed = offered;
            return std::optional<std::string>(c.name);
        });
        newPage->trigger();
        // A menu command tells its failure in a message box, so a refused name would show here.
        EXPECT_TRUE(boxTexts().empty()) << c.made;
        EXPECT_EQ(proposed, (std::vector<std::string>{"new_page.htm"})) << c.made;
        EXPECT_TRUE(fs::is_regular_file(base_ / "web" / c.made)) << c.made;
        EXPECT_EQ(window_.page().page().relativePath(), c.made);
    }
}

TEST_F(MainWindowTest, AddinsStatusTextsReachTheStatusBar)
{
    app_->setStatusBar("Done.");
    EXPECT_EQ(window_.statusBar()->currentMessage(), "Done.");
}

} // namespace
} // namespace fphost
