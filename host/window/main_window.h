#pragma once
// The host's main window: menu bar and tool bars from the command-bar model, the folder list
// of the active web, the open pages as tabs and the status bar. Its operations are the host's own
// (open, new and close a web; open, save and close a page); each raises fp::Error on failure.
#include "host/window/publish_web.h"
#include "host/addins/application.h"
#include "host/check/web_check.h"
#include "host/window/page_tabs.h"

#include <QKeySequence>
#include <QMainWindow>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace fphost {

class BarView;
class CheckReport;
class FindInWebDialog;
class FindReplaceDialog;
class FolderList;
class HostWeb;
class PageViewer;

// "PAGE – WEB – fphost": the open page (marked when it has unsaved changes) and the last
// part of the web's address, each left out when there is none.
std::string windowTitleFor(const std::string& webUrl, const std::string& page, bool modified);

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Where activating a file of the folder list opened it.
    enum class Opened { Editor, Viewer, Opener, Refused };

    // Asks for a folder or a server address (the title says what for), offering `offered` to
    // choose from, the first one given; nullopt when the user cancels.
    using FolderChooser =
        std::function<std::optional<std::string>(const std::string& title, const std::vector<std::string>& offered)>;

    explicit MainWindow(std::shared_ptr<HostApplication> app, QWidget* parent = nullptr);
    ~MainWindow() override;

    HostApplication& app() const { return *app_; }
    // The current tab's page editor (an empty one with no page open).
    PageEditor& page() const { return tabs_->current(); }
    // The current tab's editor while it holds a page, else nullptr; makes no editor.
    PageEditor* openEditor() const;
    PageTabs& tabs() const { return *tabs_; }
    BarView& barView() const { return *barView_; }
    FolderList& folderList() const { return *folderList_; }

    // Each closes the open pages first, asking about each one's unsaved changes; false when the
    // user chose to keep a page open.
    //
    // Opens a folder, "file://" and a folder, or an http(s) address. "~" and "~/x" are in the
    // home folder, and so is a relative folder, as in the address box of File > Open Web....
    bool openWeb(const std::string& location);
    // Opens a folder or server address as a web as the user does (File > Open Web..., Recent
    // Webs, the command line): then its home page when it has one, and the web goes first in
    // Recent Webs.
    bool openWebWithHomePage(const std::string& location);
    // Creates the folder (which must not exist, or be empty; read as openWeb reads it) with a
    // starter page, makes it the active web and raises the new-web event. An http(s) address makes
    // the web on its server.
    bool newWeb(const std::string& location);
    bool closeWeb();

    // Opens the page in a tab of its own, or makes its tab current when it is open.
    void openPage(const std::string& relativePath);
    // What a double-click on the file's row does: a page opens in the editor, a picture in the
    // viewer, another file of a web on disk goes to the desktop's opener. What cannot be opened
    // is told in a message box and refused.
    Opened activateFile(const std::string& relativePath);
    // Whether the viewer is loading what it was given last.
    bool viewerLoading() const;
    // Closes the current tab's page, asking about unsaved changes (Yes saves, No discards, Cancel
    // keeps the page open).
    bool closePage();
    bool closePage(PageEditor& editor);
    // Asks about each changed page first, then saves those answered Yes and closes them all;
    // closes none on Cancel, or when a save fails (raising its failure).
    bool closeAllPages();
    // Makes the page `name` in the web's folder `folder` ("" for the root) from a starter page in
    // the web's encoding (that of its home page), and opens it; a name the web has is refused.
    void newPage(const std::string& folder, const std::string& name);
    // Saves the current page under another path below the web's root, where the web has nothing,
    // and keeps it there.
    void savePageAs(const std::string& relativePath);
    void saveAllPages();
    void savePage();
    void savePage(PageEditor& editor);
    void previewInBrowser();
    void refreshFolderList();
    // Tools > Check Web...: checks the active web (the add-ins add their rows), shows the rows in
    // the docked report and gives them. A page changed in its editor is checked as it stands there.
    const std::vector<CheckRow>& checkWeb();
    // The rows the report shows, from the last check of the active web.
    const std::vector<CheckRow>& checkRows() const { return checkRows_; }
    // Applies the fix the row offers, then checks the web again.
    void applyCheckFix(std::size_t row);
    // Opens the row's page and selects the row's bytes in it.
    void showCheckRow(std::size_t row);
    // The docked report; nullptr before the first check.
    CheckReport* checkReport() const { return checkReport_; }
    void showStatus(const std::string& message);
    // Something the user should know that is no failure: shown in the status bar (after a save,
    // beside its "Saved").
    void tellNote(const std::string& note);
    // Replaces the location dialog of Open Web and New Web.
    void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }
    // How File > Publish Web... shows its plan for confirmation (a dialog of the window until set).
    void setPlanConfirmation(PlanConfirmation confirm) { confirmPlan_ = std::move(confirm); }
    // How a publish shows its progress (a progress dialog until set): made for each publish.
    using PublishProgressMaker = std::function<PublishProgress(const std::string& to)>;
    void setPublishProgress(PublishProgressMaker make) { makePublishProgress_ = std::move(make); }
    // Publishes the open web; nullopt when cancelled before anything was sent. Raises fp::HostError.
    std::optional<publish::Outcome> publishWeb(const PublishChoices& choices);
    // Replaces the name question of New Page and Save As (offered: the name proposed).
    void setNameAsker(FolderChooser asker) { askName_ = std::move(asker); }

    // What the status bar shows: the last message, and where the caret is ("Ln 3, Col 7"), the
    // page's encoding and its line ends (each "" with no page open).
    struct StatusTexts {
        std::string message, caret, encoding, lineEnds;
    };
    StatusTexts statusTexts() const;

signals:
    // The window was closed: the host is to end.
    void closed();
    // The viewer was given the file at `address` (a path or a server's address).
    void viewerShown(const QString& address);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildHostMenus();
    std::shared_ptr<HostButton> addHostCommand(const char* menu, const char* caption, bool beginGroup,
                                               void (MainWindow::*command)(),
                                               std::initializer_list<QKeySequence::StandardKey> keys = {});
    // View > Normal and Preview: one checked, the page's view; neither with no page open.
    void addViewCommands();
    void showViewChecks();
    void addStatusFields();
    void showPageStatus();
    // The folder selected in the folder list, or the folder of the file selected; "" for the root.
    std::string selectedFolder() const;
    void notifyWritten(const std::string& relativePath);
    bool closePages(const std::vector<PageEditor*>& editors);
    // The default size, made smaller where the screen is (a small screen, a large scale).
    void fitToScreen();
    void reportOpenerFailures();
    void addRecentWebsMenu();
    void fillRecentWebsMenu();
    // The recent webs are a convenience: when they cannot be read or kept, the status bar says
    // so and the command goes on.
    void noteRecentWebsFailure(const std::function<void()>& action);
    // The recent webs; none, said in the status bar, when they cannot be read.
    std::vector<std::string> recentWebsOrNone();
    // What Open Web offers: the address given to it last while no web opened since, then the recent webs.
    std::vector<std::string> offeredWebs();
    void rememberWeb(const std::string& location);
    void openRecentWeb(const std::string& location);
    // Opens it, or offers to take it out of Recent Webs when its folder is gone.
    void openOrForgetRecentWeb(const std::string& location);
    void previewPageRequested(const QString& relativePath);
    // Hands an address to the desktop's opener; a failure is told in a message box.
    void openAddress(const std::string& address);
    FindReplaceDialog& findReplaceDialog();
    void setActiveWeb(std::shared_ptr<HostWeb> web);
    void startNewWeb(const std::shared_ptr<HostWeb>& web);
    // The store of a page the open web does not have yet; raises fp::HostError for a path the
    // web has, or that is not below its root.
    std::unique_ptr<PageStore> newPageStore(const std::string& relativePath) const;
    void openItem(QTreeWidgetItem* item);
    Opened openFile(const std::string& relativePath);
    PageViewer& viewer();
    void showInViewer(const std::string& file, const std::string& folder);
    // The platform's local viewer, for a desktop without an opener: a page or picture at a path
    // or a file:// address, which reads its web's folder when it is in the open web, else its own.
    void viewLocalAddress(const std::string& address);
    void updateTitle();
    // Runs a menu command, telling its failure.
    void runCommand(void (MainWindow::*command)());

    void commandOpenWeb();
    void commandNewWeb();
    void commandCloseWeb();
    void commandNewPage();
    void commandSaveAs();
    void commandSaveAll();
    void commandSelectAll();
    void commandWordWrap();
    void commandClosePage();
    void commandNextPage();
    void commandPreviousPage();
    void commandSave();
    void commandPreviewInBrowser();
    void commandPublishWeb();
    // Checks the web before it is published: true when it has no errors or the author publishes anyway.
    bool publishDespiteCheck();
    // checkWeb with every page as the web keeps it, also one changed in its editor: what a publish sends.
    const std::vector<CheckRow>& checkKeptWeb();
    void commandExit();
    void commandUndo();
    void commandRedo();
    void commandCut();
    void commandCopy();
    void commandPaste();
    void commandFindReplace();
    void commandFindNext();
    void commandFindInWeb();
    void commandNormalView();
    void commandDesignView();
    void commandSplitView();
    void commandPreviewView();
    void commandRefresh();
    void commandAbout();
    void commandCheckWeb();
    CheckReport& checkReportDock();
    // Empties the report; also before the add-ins are unloaded, as its fixes are their code.
    void clearCheckReport();
    const CheckRow& checkRow(std::size_t row) const;
    // After a fix: a tab without edits whose page the fix rewrote shows what it wrote.
    void reloadRewrittenPages();

    std::shared_ptr<HostApplication> app_;
    // The active web, the one the application hands to the add-ins.
    std::shared_ptr<HostWeb> web_;
    PageTabs* tabs_;
    FolderList* folderList_;
    BarView* barView_;
    std::vector<fp::Connection> commandConnections_;
    FolderChooser chooseFolder_;
    PlanConfirmation confirmPlan_;
    PublishProgressMaker makePublishProgress_;
    FolderChooser askName_;
    std::string lastNote_; // told during the running save
    FindReplaceDialog* findReplace_ = nullptr;
    FindInWebDialog* findInWeb_ = nullptr;
    PageViewer* viewer_ = nullptr;
    CheckReport* checkReport_ = nullptr;
    std::vector<CheckRow> checkRows_;
    PageScans checkScans_; // of the active web's last check
    std::shared_ptr<HostPopup> recentWebsMenu_;
    std::optional<std::string> notOpened_; // given to Open Web, and no web opened since
    std::shared_ptr<HostButton> normalView_;
    std::shared_ptr<HostButton> designView_;
    std::shared_ptr<HostButton> splitView_;
    std::shared_ptr<HostButton> previewView_;
    std::shared_ptr<HostButton> wordWrap_;
    QLabel* caretField_ = nullptr;
    QLabel* encodingField_ = nullptr;
    QLabel* lineEndsField_ = nullptr;
    std::vector<fp::Connection> recentConnections_;
};

} // namespace fphost
