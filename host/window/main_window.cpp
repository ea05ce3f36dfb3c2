/*
 * Joins the folder list, page tabs, menus, viewer, check report and dialogs into the main window
 * and carries out the user's commands on them. A menu click reaches its command method through
 * runCommand(), which wraps it in reportingFailures(), so the methods here throw what goes wrong
 * and leave the telling to that wrapper. Changing webs runs through closeAllPages(), where the
 * user may cancel, and then setActiveWeb(), which keeps web_, the application and the folder list
 * on the same web. The constructor gives callbacks on this window to several outside hooks, and
 * the destructor takes them back.
 */
#include "host/window/main_window.h"

#include "host/window/bar_view.h"
#include "host/window/check_report.h"
#include "host/window/edited_pages.h"
#include "host/window/failure_report.h"
#include "host/window/find_in_web_dialog.h"
#include "host/window/find_replace_dialog.h"
#include "host/window/folder_list.h"
#include "host/page/new_page.h"
#include "host/page/page_text.h"
#include "host/preview/page_viewer.h"
#include "host/webs/recent_webs.h"
#include "host/webs/open_web.h"
#include "host/webs/web_disk.h"
#include "host/webs/web_names.h"
#include "host/window/web_location_dialog.h"
#include "host/webs/web_server.h"
#include "platform/dialog_folders.h"
#include "platform/errors.h"
#include "platform/services.h"
#include "platform/ui/window_placement.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QUrl>

#include <filesystem>

namespace fs = std::filesystem;

namespace fphost {

namespace {

constexpr const char* kCheckErrorsBeforePublish =
    " of the rows in the check's report are errors (see the report). Publish anyway?";

constexpr const char* kAboutText = "fphost, a web-authoring host for add-ins.";
constexpr const char* kAboutVersion = "Version ";
constexpr const char* kProgramVersion = FPHOST_VERSION;
constexpr const char* kViewGroup = "view";
constexpr const char* kFolderListName = "Folder list";
constexpr QSize kDefaultSize{1000, 700};
// Of the screen's free area, what the window takes at most: room is left for its frame.
constexpr double kScreenShare = 0.9;
constexpr const char* kNewWebHandlerFailed = "An add-in failed on the new web: ";
constexpr const char* kSaveChangesPrompt = "Save changes to ";
constexpr const char* kOpenedAsAnsi = " is not valid UTF-8: opened as Windows-1252.";
constexpr const char* kPageChangedOnServerQuestion =
    " Keep your edits in the editor? (Yes: the next Save replaces the changed page. No reloads the page from the "
    "server.)";
constexpr const char* kPageChangedOnDiskQuestion =
    " Keep your edits in the editor? (Yes: the next Save replaces the changed page. No reloads the page from disk.)";
constexpr const char* kOpenWebTitle = "Open Web";
constexpr const char* kNewWebTitle = "New Web";
constexpr const char* kTitleSeparator = " \u2013 ";
constexpr const char* kUnsavedMark = "*";
constexpr const char* kRecentWebsCaption = "Recent &Webs";
constexpr const char* kRecentWebsUnread = "The recent webs cannot be read or kept: ";
constexpr const char* kRecentWebGone = "The web ";
constexpr const char* kRecentWebGoneQuestion = " is no longer there. Remove it from Recent Webs?";
constexpr const char* kServerFileRefused =
    " is neither a page nor a picture: only those of a web on a server can be opened.";
constexpr const char* kNotShownWithoutOpener =
    " could not be opened: there is no program to open it on this desktop (xdg-open), and fphost shows only pages "
    "and pictures.";
constexpr const char* kCheckWebCaption = "Check &Web...";
constexpr const char* kNoSuchRow = "The report has no row ";
constexpr const char* kRowOffersNoFix = " of the report offers no fix.";
constexpr const char* kFixNotMade = "The fix could not be made in ";
constexpr const char* kRowNamesNoFile = " of the report names no file of the web.";
constexpr const char* kCheckedWeb = "Checked the web: ";
constexpr const char* kRowsFound = " rows.";
constexpr const char* kNewPageTitle = "New Page";
constexpr const char* kNewPageLabel = "Name of the new page:";
constexpr const char* kNewPageProposed = "new_page.htm";
constexpr const char* kSaveAsTitle = "Save As";
constexpr const char* kSaveAsLabel = "Save the page as (a path below the web's root):";
constexpr const char* kNotAPageName = " is not the name of a page (such as page.htm).";
constexpr const char* kCaretPlace = "Ln %1, Col %2";
constexpr const char* kUtf8Name = "UTF-8";
constexpr const char* kWindows1252Name = "Windows-1252";
constexpr const char* kCrlfName = "CRLF";
constexpr const char* kLfName = "LF";

// The folder part of a path below the web's root: "news/a.htm" gives "news", and "index.htm" gives
// "", the root.
std::string parentOf(const std::string& relativePath)
{
    const auto slash = relativePath.find_last_of('/');
    return slash == std::string::npos ? std::string() : relativePath.substr(0, slash);
}

// nullopt means that the dialog was cancelled. A field emptied and confirmed gives an empty string
// instead, which goes on to the caller's checks of the name. Spaces around the name are trimmed.
std::optional<std::string> askNameInDialog(QWidget* parent, const std::string& title, const char* label,
                                           const std::string& proposed)
{
    bool given = false;
    const QString name = QInputDialog::getText(parent, QString::fromUtf8(title), QString::fromUtf8(label),
                                               QLineEdit::Normal, QString::fromStdString(proposed), &given);
    return given ? std::optional<std::string>(name.trimmed().toStdString()) : std::nullopt;
}

// The address box reads a relative folder in the home folder, where its Browse... starts: the
// host's current folder is nothing the user sees.
std::string asMeantInHome(const std::string& location)
{
    const fs::path home = QDir::homePath().toStdString();
    return locationAsMeant(location, home, home);
}

} // namespace

MainWindow::MainWindow(std::shared_ptr<HostApplication> app, QWidget* parent)
    : QMainWindow(parent), app_(std::move(app)), tabs_(new PageTabs), folderList_(new FolderList)
{
    setObjectName(QStringLiteral("fphostMainWindow"));
    auto* splitter = new QSplitter(this);
    splitter->addWidget(folderList_);
    splitter->addWidget(tabs_);
    splitter->setStretchFactor(1, 3);
    setCentralWidget(splitter);
    addStatusFields();
    folderList_->setAccessibleName(kFolderListName);
    fitToScreen();

    // The page and the web are looked up at each call, so the document handed out is that of the
    // tab current then and not of the one current when the window was made.
    app_->setDocumentSource([this] {
        const auto web = app_->ActiveWeb();
        return page().document(web ? web->Url() : std::string());
    });
    chooseFolder_ = [this](const std::string& title, const std::vector<std::string>& offered) {
        return askWebLocation(this, title, title == kNewWebTitle, offered);
    };
    // at(0) throws on an empty list, so whoever calls askName_ must propose a name;
    // commandNewPage() and commandSaveAs() both do.
    askName_ = [this](const std::string& title, const std::vector<std::string>& offered) {
        return askNameInDialog(this, title, title == kNewPageTitle ? kNewPageLabel : kSaveAsLabel, offered.at(0));
    };
    confirmPlan_ = [this](const std::string& text, bool deleteExtra) { return confirmPlanInDialog(this, text, deleteExtra); };
    makePublishProgress_ = [this](const std::string& to) { return publishProgressDialog(this, to); };
    // Has to exist before buildHostMenus(), which hands it the shortcuts of the commands.
    barView_ = new BarView(*this, app_->bars());
    // Rendered at the first turn of the event loop, with what the add-ins loaded by then added.
    buildHostMenus();
    connect(barView_, &BarView::clickFailed, this,
            [this](const QString& message) { showStatus(message.toStdString()); });
    connect(folderList_, &QTreeWidget::itemDoubleClicked, this, &MainWindow::openItem);
    connect(folderList_, &FolderList::listingFailed, this,
            [this](const QString& message) { showStatus(message.toStdString()); });
    // One signal brings the mark in the folder list, the title, the checked view and the status
    // fields in line with the current page. showViewChecks() uses the buttons made in
    // buildHostMenus(), so that call has to come before these connections.
    connect(tabs_, &PageTabs::pagesChanged, this,
            [this] { folderList_->markOpenPage(openEditor() ? openEditor()->page().relativePath() : std::string()); });
    connect(tabs_, &PageTabs::pagesChanged, this, &MainWindow::updateTitle);
    connect(tabs_, &PageTabs::pagesChanged, this, &MainWindow::showViewChecks);
    connect(tabs_, &PageTabs::pagesChanged, this, &MainWindow::showPageStatus);
    connect(tabs_, &PageTabs::caretMoved, this, &MainWindow::showPageStatus);
    connect(tabs_, &PageTabs::closeRequested, this,
            [this](PageEditor* editor) { reportingFailures([&] { closePage(*editor); }); });
    app_->setStatusSink([this](const std::string& text) { showStatus(text); });
    app_->setUnloadSink([this] { clearCheckReport(); });
    fp::ui::setHostWindow(this);
    connect(tabs_, &PageTabs::pasted, this, [this](const QString& page, qsizetype characters) {
        showStatus("Inserted " + std::to_string(characters) + " characters of HTML into " + page.toStdString() + ".");
    });
    connect(tabs_, &PageTabs::pageRequested, this, &MainWindow::previewPageRequested);
    connect(tabs_, &PageTabs::addressRequested, this,
            [this](const QString& address) { openAddress(address.toStdString()); });
    connect(tabs_, &PageTabs::navigationRefused, this,
            [this](const QString& message) { showStatus(message.toStdString()); });
    connect(tabs_, &PageTabs::spellingFailed, this,
            [this](const QString& message) { showStatus(message.toStdString()); });
    connect(tabs_, &PageTabs::submissionShown, this, [](const QString& text) {
        fp::MsgBox(text.toStdString(), fp::MsgButtons::Ok, fp::MsgIcon::Information, kHostTitle);
    });
    reportOpenerFailures();
    fp::setLocalAddressViewer([this](const std::string& address) { viewLocalAddress(address); });
    setServerNotes([this](const std::string& note) { tellNote(note); });
    // The connections above act on later changes; the first title and view checks are set here.
    updateTitle();
    showViewChecks();
}

// Gives nullptr both when no editor was made and when the current one has no page open, so the
// code that merely shows the state of a page has a single test to make.
PageEditor* MainWindow::openEditor() const
{
    auto* editor = tabs_->currentIfMade();
    return editor && editor->page().isOpen() ? editor : nullptr;
}

void MainWindow::addStatusFields()
{
    caretField_ = new QLabel;
    encodingField_ = new QLabel;
    lineEndsField_ = new QLabel;
    for (auto* field : {caretField_, encodingField_, lineEndsField_})
        statusBar()->addPermanentWidget(field);
    showPageStatus();
}

void MainWindow::showPageStatus()
{
    const auto* editor = openEditor();
    if (!editor) {
        for (auto* field : {caretField_, encodingField_, lineEndsField_})
            field->clear();
        return;
    }
    // The editor counts lines and columns from 0, the status bar from 1: the place (0, 4) shows as
    // "Ln 1, Col 5".
    const auto caret = editor->caretPlace();
    caretField_->setText(QString::fromUtf8(kCaretPlace).arg(caret.first + 1).arg(caret.second + 1));
    const bool ansi = editor->page().encoding() == PageEncoding::Windows1252;
    encodingField_->setText(QString::fromUtf8(ansi ? kWindows1252Name : kUtf8Name));
    // Two states are told apart: a mode other than Windows line ends is shown as LF.
    const bool crlf = editor->editor()->eolMode() == QsciScintilla::EolWindows;
    lineEndsField_->setText(QString::fromUtf8(crlf ? kCrlfName : kLfName));
}

MainWindow::StatusTexts MainWindow::statusTexts() const
{
    return {statusBar()->currentMessage().toStdString(), caretField_->text().toStdString(),
            encodingField_->text().toStdString(), lineEndsField_->text().toStdString()};
}

// Width and height are bounded separately, by the default size and by 90 percent of the free area.
// A free area of 1920 x 1040 gives the default 1000 x 700; one of 1024 x 728 gives 922 x 655. The
// window is then centred in that area.
void MainWindow::fitToScreen()
{
    const QRect room = screen()->availableGeometry();
    const QSize size = kDefaultSize.boundedTo((QSizeF(room.size()) * kScreenShare).toSize());
    resize(size);
    move(room.center() - QPoint(size.width() / 2, size.height() / 2));
}

void MainWindow::previewPageRequested(const QString& relativePath)
{
    reportingFailures([&] {
        openPage(relativePath.toStdString());
        // The view belongs to whichever page is current, so it is switched only if the page asked
        // for really is the one open now; otherwise another page would jump to Preview.
        if (page().page().isOpen() && page().page().relativePath() == relativePath.toStdString())
            page().setView(PageView::Preview);
    });
}

void MainWindow::openAddress(const std::string& address)
{
    reportingFailures([&] { fp::addressOpener().open(address); });
}

// Each of these hooks holds a callback or pointer to this window and may outlive it. They are
// emptied before the members are destroyed, since a later call through one of them would reach a
// window that is gone.
MainWindow::~MainWindow()
{
    setServerNotes({});
    fp::setAddressOpenFailureHandler({});
    fp::setLocalAddressViewer({});
    app_->setDocumentSource({});
    app_->setStatusSink({});
    app_->setUnloadSink({});
    fp::ui::setHostWindow(nullptr);
}

void MainWindow::reportOpenerFailures()
{
    // The opener ends on a thread of its own, after the command that started it returned.
    QPointer<MainWindow> window(this);
    fp::setAddressOpenFailureHandler([window](const std::string& message) {
        // Posted to the application object, which outlives the window, and the pointer is looked
        // at when the call runs there. A window destroyed in the meantime has made it null, and
        // the message is dropped. Testing it on the opener's thread would leave a gap between the
        // test and the use.
        QMetaObject::invokeMethod(qApp, [window, message] {
            if (window)
                tellFailure(message);
        }, Qt::QueuedConnection);
    });
}

// The order of the calls is the order of the entries in each menu, which is why the Recent Webs
// popup is added in the middle of the File commands. The bool says whether the entry begins a new
// group.
void MainWindow::buildHostMenus()
{
    using Key = QKeySequence;
    addHostCommand(kFileMenu, "New Pa&ge...", false, &MainWindow::commandNewPage, {Key::New});
    addHostCommand(kFileMenu, "&Open Web...", false, &MainWindow::commandOpenWeb, {Key::Open});
    addHostCommand(kFileMenu, "&New Web...", false, &MainWindow::commandNewWeb);
    addHostCommand(kFileMenu, "&Close Web", false, &MainWindow::commandCloseWeb);
    addHostCommand(kFileMenu, "Close &Page", false, &MainWindow::commandClosePage, {Key::Close});
    addHostCommand(kFileMenu, "Nex&t Page", false, &MainWindow::commandNextPage, {Key::NextChild});
    addHostCommand(kFileMenu, "Pre&vious Page", false, &MainWindow::commandPreviousPage, {Key::PreviousChild});
    addHostCommand(kFileMenu, "&Save", true, &MainWindow::commandSave, {Key::Save});
    addHostCommand(kFileMenu, "Save &As...", false, &MainWindow::commandSaveAs, {Key::SaveAs});
    addHostCommand(kFileMenu, "Save A&ll", false, &MainWindow::commandSaveAll);
    addHostCommand(kFileMenu, "Preview in &Browser", false, &MainWindow::commandPreviewInBrowser);
    addHostCommand(kFileMenu, "Publish &Web...", false, &MainWindow::commandPublishWeb);
    addRecentWebsMenu();
    addHostCommand(kFileMenu, "E&xit", true, &MainWindow::commandExit, {Key::Quit});
    addHostCommand(kEditMenu, "&Undo", false, &MainWindow::commandUndo, {Key::Undo});
    addHostCommand(kEditMenu, "&Redo", false, &MainWindow::commandRedo, {Key::Redo});
    addHostCommand(kEditMenu, "Cu&t", true, &MainWindow::commandCut, {Key::Cut});
    addHostCommand(kEditMenu, "&Copy", false, &MainWindow::commandCopy, {Key::Copy});
    addHostCommand(kEditMenu, "&Paste", false, &MainWindow::commandPaste, {Key::Paste});
    addHostCommand(kEditMenu, "Select A&ll", false, &MainWindow::commandSelectAll, {Key::SelectAll});
    addHostCommand(kEditMenu, "&Find and Replace...", true, &MainWindow::commandFindReplace,
                   {Key::Find, Key::Replace});
    addHostCommand(kEditMenu, "Find &Next", false, &MainWindow::commandFindNext, {Key::FindNext});
    // Qt has no standard key for this command or for Check Web, so their key sequences are given
    // to the bar view directly and not through addHostCommand().
    barView_->setShortcuts(addHostCommand(kEditMenu, "Find in &Web...", false, &MainWindow::commandFindInWeb),
                           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)});
    addViewCommands();
    wordWrap_ = addHostCommand(kViewMenu, "&Word Wrap", true, &MainWindow::commandWordWrap);
    wordWrap_->setCheckable(true);
    addHostCommand(kViewMenu, "&Refresh Folder List", true, &MainWindow::commandRefresh, {Key::Refresh});
    auto checkWeb = addHostCommand(kToolsMenu, kCheckWebCaption, false, &MainWindow::commandCheckWeb);
    barView_->setShortcuts(checkWeb, {QKeySequence(Qt::Key_F7)});
    addHostCommand(kHelpMenu, "&About fphost", false, &MainWindow::commandAbout);
}

void MainWindow::addViewCommands()
{
    normalView_ = addHostCommand(kViewMenu, "&Normal", false, &MainWindow::commandNormalView);
    designView_ = addHostCommand(kViewMenu, "&Design", false, &MainWindow::commandDesignView);
    splitView_ = addHostCommand(kViewMenu, "&Split", false, &MainWindow::commandSplitView);
    previewView_ = addHostCommand(kViewMenu, "&Preview", false, &MainWindow::commandPreviewView);
    for (auto& button : {normalView_, designView_, splitView_, previewView_}) {
        button->setCheckable(true);
        button->setExclusiveGroup(kViewGroup);
    }
}

// Derives all four checks from the current editor, so they also come right when the view was
// changed by something other than the menu, such as the find dialog or a preview link, once
// pagesChanged is emitted. Without an open page all four are off.
void MainWindow::showViewChecks()
{
    const auto* editor = openEditor();
    normalView_->setChecked(editor && editor->view() == PageView::Normal);
    designView_->setChecked(editor && editor->view() == PageView::Design);
    splitView_->setChecked(editor && editor->view() == PageView::Split);
    previewView_->setChecked(editor && editor->view() == PageView::Preview);
}

void MainWindow::addRecentWebsMenu()
{
    auto control = app_->bars()->hostMenu(kFileMenu)->bar()->controls()->Add(fp::ControlType::Popup);
    // static_pointer_cast checks nothing at run time: this holds because a Popup was asked for in
    // the line above. The button casts in this class rest on ControlType::Button in the same way.
    recentWebsMenu_ = std::static_pointer_cast<HostPopup>(control);
    recentWebsMenu_->setCaption(kRecentWebsCaption);
    fillRecentWebsMenu();
}

// Rebuilds the popup from the stored list. The click connections go first, together with the
// handlers they hold, so this must not run inside a click of one of these entries; the callers
// that can be in such a click queue it.
void MainWindow::fillRecentWebsMenu()
{
    recentConnections_.clear();
    auto controls = recentWebsMenu_->bar()->controls();
    const auto entries = controls->all(); // a copy: each Delete takes one out
    for (auto& old : entries)
        old->Delete();
    const auto webs = recentWebsOrNone();
    for (std::size_t i = 0; i < webs.size(); ++i) {
        auto button = std::static_pointer_cast<fp::CommandBarButton>(controls->Add(fp::ControlType::Button));
        // The digit after "&" becomes the access key: a first entry for "/webs/shop" reads "&1
        // /webs/shop". The handler below takes its own copy of the location, as `webs` ends with
        // this method.
        button->setCaption("&" + std::to_string(i + 1) + " " + webs[i]);
        button->setStyle(fp::ButtonStyle::Caption);
        recentConnections_.push_back(button->connectClick(
            [this, web = webs[i]](std::shared_ptr<fp::CommandBarButton>, bool&) { openRecentWeb(web); }));
    }
}

// Trouble with the list of recent webs is told in the status bar and goes no further. Opening a
// web must not fail because its entry could not be kept.
void MainWindow::noteRecentWebsFailure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        showStatus(std::string(kRecentWebsUnread) + e.what());
    }
}

std::vector<std::string> MainWindow::recentWebsOrNone()
{
    std::vector<std::string> webs;
    noteRecentWebsFailure([&] { webs = loadRecentWebs(); });
    return webs;
}

std::vector<std::string> MainWindow::offeredWebs()
{
    auto webs = recentWebsOrNone();
    // The location that did not open is added to what the dialog offers, not to the stored list,
    // so a mistyped address does not end up in the menu.
    return notOpened_ ? withRecentWeb(std::move(webs), *notOpened_) : webs;
}

void MainWindow::rememberWeb(const std::string& location)
{
    notOpened_.reset();
    // Loading and saving form one guarded action: if the list cannot be read, the exception skips
    // the save, and a file that may still hold entries is not replaced by a list of one.
    noteRecentWebsFailure([&] { saveRecentWebs(withRecentWeb(loadRecentWebs(), location)); });
    // Not at once: the menu may be running the click of one of its own entries.
    QMetaObject::invokeMethod(this, [this] { fillRecentWebsMenu(); }, Qt::QueuedConnection);
}

void MainWindow::openRecentWeb(const std::string& location)
{
    reportingFailures([&] { openOrForgetRecentWeb(location); });
}

// A web whose folder is gone is treated apart from one that fails to open: the first offers to
// drop the entry and opens nothing, while other failures are thrown on to openRecentWeb() and
// leave the entry in place.
void MainWindow::openOrForgetRecentWeb(const std::string& location)
{
    if (webFolderGone(location)) {
        const auto answer = fp::MsgBox(kRecentWebGone + location + kRecentWebGoneQuestion, fp::MsgButtons::YesNo,
                                       fp::MsgIcon::Question, kHostTitle);
        if (answer == fp::MsgAnswer::Yes) {
            saveRecentWebs(withoutWeb(loadRecentWebs(), location));
            // Queued, because this runs within the click of the very entry that the refill
            // deletes.
            QMetaObject::invokeMethod(this, [this] { fillRecentWebsMenu(); }, Qt::QueuedConnection);
        }
        return;
    }
    openWebWithHomePage(location);
}

bool MainWindow::openWebWithHomePage(const std::string& location)
{
    // false means that the user cancelled the closing of the open pages. A location that cannot be
    // opened throws instead, so rememberWeb() is reached only with the web open.
    if (!openWeb(location))
        return false;
    rememberWeb(web_->location());
    auto root = web_->RootFolder();
    // The first name in kHomePages that the root holds wins, so the order of that list matters. A
    // web with none of them opens without a page, which still counts as success.
    for (const char* name : kHomePages)
        if (root->Files()->Find(name)) {
            openPage(name);
            break;
        }
    return true;
}

std::shared_ptr<HostButton> MainWindow::addHostCommand(const char* menu, const char* caption, bool beginGroup,
                                                       void (MainWindow::*command)(),
                                                       std::initializer_list<QKeySequence::StandardKey> keys)
{
    auto control = app_->bars()->hostMenu(menu)->bar()->controls()->Add(fp::ControlType::Button);
    auto button = std::static_pointer_cast<fp::CommandBarButton>(control);
    button->setCaption(caption);
    button->setStyle(fp::ButtonStyle::Caption);
    button->setBeginGroup(beginGroup);
    // A standard key can stand for several key sequences on a platform, or for none. All of them
    // are gathered, and a command left without any gets no shortcut.
    QList<QKeySequence> shortcuts;
    for (auto key : keys)
        shortcuts += QKeySequence::keyBindings(key);
    if (!shortcuts.isEmpty())
        barView_->setShortcuts(std::static_pointer_cast<HostButton>(button), shortcuts);
    commandConnections_.push_back(
        button->connectClick([this, command](std::shared_ptr<fp::CommandBarButton>, bool&) { runCommand(command); }));
    return std::static_pointer_cast<HostButton>(button);
}

void MainWindow::runCommand(void (MainWindow::*command)())
{
    reportingFailures([this, command] { (this->*command)(); });
}

bool MainWindow::openWeb(const std::string& given)
{
    // Opened before the pages are closed: a location that fails throws here, with the present web
    // and its pages untouched and no question about changes asked. If the user then cancels, the
    // web just opened is dropped.
    auto web = openWebAt(asMeantInHome(given));
    if (!closeAllPages())
        return false;
    setActiveWeb(std::move(web));
    return true;
}

bool MainWindow::newWeb(const std::string& given)
{
    const std::string location = asMeantInHome(given);
    // The location is checked before the user is asked about changed pages, and the web is made
    // only after they are closed. An unfit location thus costs no closed page, and a Cancel leaves
    // no web made.
    checkNewWebAt(location);
    if (!closeAllPages())
        return false;
    startNewWeb(newWebAt(location));
    return true;
}

void MainWindow::startNewWeb(const std::shared_ptr<HostWeb>& web)
{
    // Active before the add-ins hear of it, so a handler that asks the application for the active
    // web gets the new one.
    setActiveWeb(web);
    // The web is made and open whatever an add-in's handler says; the user hears of it.
    reportingFailures([&] { app_->raiseWebNew(web); }, kNewWebHandlerFailed);
    // The author starts on the starter page, as made (or as an add-in left it).
    openPage(kStarterPageName);
}

bool MainWindow::closeWeb()
{
    if (!closeAllPages())
        return false;
    setActiveWeb(nullptr);
    return true;
}

// nullptr stands for no web. Some commands ask web_ and others app_->ActiveWeb(), so the two must
// change together. Callers close the open pages first, because those pages save through stores
// made for the web being left.
void MainWindow::setActiveWeb(std::shared_ptr<HostWeb> web)
{
    web_ = web;
    app_->setActiveWeb(web);
    // The rows were of the web that was open.
    clearCheckReport();
    const auto folder = web ? web->localFolder() : std::nullopt;
    fp::setOpenWebFolder(folder ? folder->string() : std::string());
    folderList_->showWeb(std::move(web));
    updateTitle();
}

void MainWindow::refreshFolderList()
{
    folderList_->refresh();
}

void MainWindow::openItem(QTreeWidgetItem* item)
{
    if (!item || FolderList::isFolder(*item) || FolderList::isNote(*item))
        return;
    activateFile(FolderList::pathOf(*item));
}

MainWindow::Opened MainWindow::activateFile(const std::string& relativePath)
{
    // Stays Refused when openFile() throws, as the assignment in the lambda is then not reached.
    Opened opened = Opened::Refused;
    reportingFailures([&] { opened = openFile(relativePath); });
    return opened;
}

// A page goes to the editor in either kind of web. In a web on disk a picture goes to the viewer
// and any other file to the desktop's opener; in a web on a server a picture goes to the viewer
// and the rest is refused with an error.
MainWindow::Opened MainWindow::openFile(const std::string& relativePath)
{
    if (isHtmlPageName(relativePath)) {
        openPage(relativePath);
        return page().page().relativePath() == relativePath ? Opened::Editor : Opened::Refused;
    }
    if (!web_)
        throw fp::HostError(fp::kNoWebOpen);
    if (const auto folder = web_->localFolder()) {
        const std::string file = web_->fileAddress(relativePath);
        if (isPictureName(relativePath)) {
            showInViewer(file, folder->string());
            return Opened::Viewer;
        }
        fp::addressOpener().open(file);
        return Opened::Opener;
    }
    if (!isPictureName(relativePath))
        throw fp::HostError(relativePath + kServerFileRefused);
    const std::string address = web_->fileAddress(relativePath);
    viewer().showServerFile(address);
    emit viewerShown(QString::fromStdString(address));
    return Opened::Viewer;
}

// Made at the first need, so windows that show no picture or local file go without one.
// viewerLoading() tests the pointer itself, since asking through here would make a viewer just to
// learn that it is idle.
PageViewer& MainWindow::viewer()
{
    if (!viewer_) {
        viewer_ = new PageViewer(this);
        connect(viewer_, &PageViewer::addressRequested, this,
                [this](const QString& address) { openAddress(address.toStdString()); });
    }
    return *viewer_;
}

bool MainWindow::viewerLoading() const
{
    return viewer_ && viewer_->loading();
}

void MainWindow::showInViewer(const std::string& file, const std::string& folder)
{
    viewer().showFile(file, folder);
    emit viewerShown(QString::fromStdString(file));
}

void MainWindow::viewLocalAddress(const std::string& address)
{
    const std::string fileUrl = kFileUrlPrefix;
    const fs::path file = address.rfind(fileUrl, 0) == 0
                              ? QUrl(QString::fromStdString(address)).toLocalFile().toStdString()
                              : address;
    if (!isHtmlPageName(file.string()) && !isPictureName(file.string()))
        throw fp::HostError("The file " + file.string() + kNotShownWithoutOpener);
    const auto webFolder = web_ ? web_->localFolder() : std::nullopt;
    // Normalizing first takes out "..", so "/web/../x.htm" does not count as lying in "/web". The
    // added slash does the same for "/web2/a.htm". A file outside the web is shown with its own
    // folder in place of the web's.
    const bool inWeb = webFolder && file.lexically_normal().string().rfind(webFolder->string() + "/", 0) == 0;
    viewer().showFile(file.string(), inWeb ? webFolder->string() : file.parent_path().string());
    emit viewerShown(QString::fromStdString(address));
}

void MainWindow::openPage(const std::string& relativePath)
{
    if (!web_)
        throw fp::HostError(fp::kNoWebOpen);
    // A page that is already open is only selected. Its unsaved changes stay, and the same page
    // does not get a second editor whose save would compete with the first.
    if (auto* open = tabs_->editorOf(relativePath)) {
        tabs_->select(*open);
        return;
    }
    auto store = web_->pageStore(relativePath);
    // Read before a tab is made, so that a page that cannot be read leaves the tabs as they were.
    const std::string bytes = readPage(*store, relativePath);
    auto& editor = tabs_->editorForPage();
    editor.page().open(std::move(store), relativePath, bytes);
    if (editor.page().encoding() == PageEncoding::Windows1252)
        showStatus(relativePath + kOpenedAsAnsi);
    else
        showStatus("Opened " + relativePath + ".");
}

bool MainWindow::closePage()
{
    return closePage(page());
}

// An editor without an open page counts as closed, so the caller may go on.
bool MainWindow::closePage(PageEditor& editor)
{
    if (!editor.page().isOpen())
        return true;
    return closePages({&editor});
}

bool MainWindow::closeAllPages()
{
    return closePages(tabs_->openPages());
}

bool MainWindow::closePages(const std::vector<PageEditor*>& editors)
{
    // Every answer comes before anything is saved or closed, so that a Cancel leaves every tab
    // as it was, and a failed save leaves the rest open with it.
    std::vector<PageEditor*> toSave;
    for (auto* editor : editors) {
        if (!editor->page().isModified())
            continue;
        // Brought to the front so that the user sees the page the question is about.
        tabs_->select(*editor);
        const auto answer = fp::MsgBox(kSaveChangesPrompt + editor->page().relativePath() + "?",
                                       fp::MsgButtons::YesNoCancel, fp::MsgIcon::Exclamation, kHostTitle);
        if (answer == fp::MsgAnswer::Cancel)
            return false;
        // No adds nothing to the list: the page is closed below and its changes are dropped.
        if (answer == fp::MsgAnswer::Yes)
            toSave.push_back(editor);
    }
    // savePage() throws on failure, and the closing loop is then not reached. With pages A, B and
    // C to save, a failure at B leaves A saved, B and C unsaved, and all three open.
    for (auto* editor : toSave)
        savePage(*editor);
    for (auto* editor : editors) {
        editor->page().close();
        tabs_->removeClosed(*editor);
    }
    return true;
}

// The folder a new page goes into. A file's row stands for the folder it lies in, so "news/a.htm"
// gives "news"; without a current row, or on a note row, it is the root.
std::string MainWindow::selectedFolder() const
{
    const auto* item = folderList_->currentItem();
    if (!item || FolderList::isNote(*item))
        return {};
    const std::string path = FolderList::pathOf(*item);
    return FolderList::isFolder(*item) ? path : parentOf(path);
}

// Names the folder, not the page, to those who follow the web's writes. The folder list is one of
// them and reads that folder again when events next run.
void MainWindow::notifyWritten(const std::string& relativePath)
{
    if (web_)
        web_->writes().folderWritten(parentOf(relativePath));
}

// The name is checked first, then whether the path is free, and the file is written before a tab
// is asked for. A refused name or a failed write therefore leaves the tabs as they were.
void MainWindow::newPage(const std::string& folder, const std::string& name)
{
    if (!web_)
        throw fp::HostError(fp::kNoWebOpen);
    if (!isEntryName(name) || !isHtmlPageName(name))
        throw fp::HostError("\"" + name + "\"" + kNotAPageName);
    const std::string relativePath = joinRelative(folder, name);
    auto store = newPageStore(relativePath);
    const auto encoding = webEncoding(*web_);
    const std::string bytes = starterPage(encoding);
    store->write(bytes);
    notifyWritten(relativePath);
    auto& editor = tabs_->editorForPage();
    editor.page().open(std::move(store), relativePath, bytes);
    // Set after opening, because bytes of plain ASCII are valid UTF-8 as well and cannot show by
    // themselves that the web uses Windows-1252.
    editor.page().setEncoding(encoding);
    showStatus("Made " + relativePath + ".");
}

void MainWindow::savePageAs(const std::string& relativePath)
{
    if (!web_)
        throw fp::HostError(fp::kNoWebOpen);
    auto& editor = page();
    if (!editor.page().isOpen())
        throw fp::HostError(kNoPageOpen);
    // newPageStore() runs before saveAs() and throws if the name is taken, so a refused path
    // leaves the page as it was.
    editor.page().saveAs(newPageStore(relativePath), relativePath);
    notifyWritten(relativePath);
    showStatus("Saved " + relativePath + ".");
}

// Stops at the first page that cannot be saved, as savePage() throws: the pages before it are
// saved, and the ones after it keep their changes.
void MainWindow::saveAllPages()
{
    for (auto* editor : tabs_->openPages())
        if (editor->page().isModified())
            savePage(*editor);
}

// web_ must be set; newPage() and savePageAs() test it before they call this.
std::unique_ptr<PageStore> MainWindow::newPageStore(const std::string& relativePath) const
{
    checkNameFree(*web_, relativePath);
    // The path's folders are folders the web lists, and its names are entry names.
    if (const auto folder = web_->localFolder())
        return diskPageStore((*folder / relativePath).string());
    return web_->pageStore(relativePath);
}

void MainWindow::tellNote(const std::string& note)
{
    // Kept as well as shown, because a note that arrives during a save would be covered at once by
    // the message savePage() shows at its end.
    lastNote_ = note;
    showStatus(note);
}

void MainWindow::savePage()
{
    savePage(page());
}

void MainWindow::savePage(PageEditor& editor)
{
    auto& page = editor.page();
    // Emptied first, so that a note from an earlier call is not shown as if it came from this
    // save.
    lastNote_.clear();
    try {
        page.save();
    } catch (const PageChangedSinceRead& e) {
        const char* question =
            e.kept() == PageKept::OnDisk ? kPageChangedOnDiskQuestion : kPageChangedOnServerQuestion;
        const auto answer =
            fp::MsgBox(e.what() + std::string(question), fp::MsgButtons::YesNo, fp::MsgIcon::Exclamation, kHostTitle);
        // Neither answer saves the page now. No loads the stored page in place of the edits; Yes
        // accepts the stored state as known, so that the next Save can replace it. The exception
        // goes on in both cases, which keeps closePages() from closing the page and
        // previewInBrowser() from showing it as though it had been saved.
        if (answer == fp::MsgAnswer::No)
            page.reload();
        else
            page.takeStoredAsRead();
        throw;
    }
    // What the server wanted known during the save stays in sight beside it.
    showStatus("Saved " + page.relativePath() + "." + (lastNote_.empty() ? "" : " " + lastNote_));
    lastNote_.clear();
    // Only the page's own folder can have changed (a server may have made the page).
    notifyWritten(page.relativePath());
}

void MainWindow::previewInBrowser()
{
    if (!page().page().isOpen())
        throw fp::HostError(kNoPageOpen);
    // The browser reads the stored page and not the editor's text, so the page is saved first. If
    // that fails, the exception keeps the browser from opening an old state.
    savePage();
    fp::addressOpener().open(page().page().address());
}

void MainWindow::showStatus(const std::string& message)
{
    statusBar()->showMessage(QString::fromStdString(message));
}

std::string windowTitleFor(const std::string& webUrl, const std::string& page, bool modified)
{
    std::string title;
    if (!page.empty())
        title += (modified ? kUnsavedMark : "") + page + kTitleSeparator;
    if (!webUrl.empty()) {
        const auto end = webUrl.find_last_not_of('/');
        const auto slash = webUrl.find_last_of('/', end);
        // The last name of the address, without slashes at its end. For "/webs/shop/" `end` is 9
        // and `slash` is 5, so substr(6, 4) gives "shop". For plain "shop" there is no slash:
        // `end` is 3, and 3 - npos wraps around to 4, the full length. A changed page "a.htm" then
        // gives "*a.htm – shop – " before the host's title.
        title += webUrl.substr(slash == std::string::npos ? 0 : slash + 1, end - slash) + kTitleSeparator;
    }
    return title + kHostTitle;
}

void MainWindow::updateTitle()
{
    auto web = app_->ActiveWeb();
    const auto* editor = openEditor();
    setWindowTitle(QString::fromStdString(windowTitleFor(web ? web->Url() : std::string(),
                                                         editor ? editor->page().relativePath() : std::string(),
                                                         editor && editor->page().isModified())));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Stays false both when the user cancels and when a save throws inside the wrapper. Either way
    // the event is ignored and the window stays open with its pages.
    bool pageClosed = false;
    reportingFailures([&] { pageClosed = closeAllPages(); });
    if (pageClosed) {
        event->accept();
        emit closed();
    }
    else
        event->ignore();
}

void MainWindow::commandOpenWeb()
{
    const auto location = chooseFolder_(kOpenWebTitle, offeredWebs());
    if (!location)
        return;
    // Kept until a web opens: a failure (a mistyped address, a refused sign-in) leaves it to correct.
    notOpened_ = *location;
    openWebWithHomePage(*location);
}

void MainWindow::commandNewWeb()
{
    if (const auto folder = chooseFolder_(kNewWebTitle, {}))
        newWeb(*folder);
}

void MainWindow::commandCloseWeb() { closeWeb(); }
void MainWindow::commandNewPage()
{
    if (!web_)
        throw fp::HostError(fp::kNoWebOpen);
    // Taken before the name is asked for, so the page goes into the folder that was current when
    // the command was given.
    const std::string folder = selectedFolder();
    if (const auto name = askName_(kNewPageTitle, {kNewPageProposed}))
        newPage(folder, *name);
}

void MainWindow::commandSaveAs()
{
    if (!page().page().isOpen())
        throw fp::HostError(kNoPageOpen);
    if (const auto path = askName_(kSaveAsTitle, {page().page().relativePath()}))
        savePageAs(*path);
}

void MainWindow::commandSaveAll() { saveAllPages(); }
void MainWindow::commandSelectAll() { page().editor()->selectAll(); }
void MainWindow::commandWordWrap()
{
    tabs_->setWordWrap(!tabs_->wordWrap());
    // The check is read back from the tabs, so the menu shows the state that is in force.
    wordWrap_->setChecked(tabs_->wordWrap());
}
void MainWindow::commandClosePage() { closePage(); }
void MainWindow::commandNextPage() { tabs_->selectNext(1); }
void MainWindow::commandPreviousPage() { tabs_->selectNext(-1); }
void MainWindow::commandSave() { savePage(); }
void MainWindow::commandPreviewInBrowser() { previewInBrowser(); }

void MainWindow::commandPublishWeb()
{
    const auto web = app_->ActiveWeb();
    if (!web)
        throw fp::HostError(fp::kNoWebOpen);
    const std::string remembered = rememberedDestination(web->Url());
    if (const auto to = chooseFolder_(kPublishWebTitle, remembered.empty() ? std::vector<std::string>{}
                                                                           : std::vector<std::string>{remembered}))
        publishWeb({*to, false});
}

// Checks the web, publishes it, and checks it again if there is an outcome. The result is empty
// when the user stops at the check's question, or when the publishing itself gives none; in the
// second case the report stays as the first check left it.
std::optional<publish::Outcome> MainWindow::publishWeb(const PublishChoices& choices)
{
    const auto web = app_->ActiveWeb();
    if (!web)
        throw fp::HostError(fp::kNoWebOpen);
    if (!publishDespiteCheck())
        return std::nullopt;
    // Qualified, because the plain name would find this member and not the free function.
    // checkKeptWeb() does the same for checkWeb.
    auto outcome = fphost::publishWeb(*app_, web, choices, confirmPlan_, makePublishProgress_(choices.to));
    if (outcome)
        checkKeptWeb(); // the report tells the web as it was published
    return outcome;
}

bool MainWindow::publishDespiteCheck()
{
    // Goes past checkWeb(), which first puts the changed pages of the editors in place: the
    // question is to be about the web as it is stored. Rows below the severity Error are shown in
    // the report but do not hold the publishing up.
    const auto& rows = checkKeptWeb();
    const auto errors = std::count_if(rows.begin(), rows.end(),
                                      [](const CheckRow& row) { return row.severity == fp::CheckSeverity::Error; });
    if (errors == 0)
        return true;
    return fp::MsgBox(std::to_string(errors) + kCheckErrorsBeforePublish, fp::MsgButtons::YesNo, fp::MsgIcon::Exclamation,
                      kHostTitle, fp::MsgAnswer::No) == fp::MsgAnswer::Yes;
}
// close() sends a close event, so Exit asks about changed pages just as closing the window by its
// frame does.
void MainWindow::commandExit() { close(); }
void MainWindow::commandUndo() { page().editor()->undo(); }
void MainWindow::commandRedo() { page().editor()->redo(); }
void MainWindow::commandCut() { page().editor()->cut(); }
void MainWindow::commandCopy() { page().editor()->copy(); }
void MainWindow::commandPaste() { page().editor()->paste(); }
void MainWindow::commandRefresh() { refreshFolderList(); }

// Made at the first use and then kept, so the text to find outlives the closing of the dialog.
// Find Next may be the first to need it; the search text is still empty then, and readyToSearch()
// shows the dialog to ask for one.
FindReplaceDialog& MainWindow::findReplaceDialog()
{
    if (!findReplace_)
        findReplace_ = new FindReplaceDialog(
            [this]() -> PageEditor& { return page(); },
            [this](const QString& message) { showStatus(message.toStdString()); }, this);
    return *findReplace_;
}

void MainWindow::commandFindReplace()
{
    if (!page().page().isOpen())
        throw fp::HostError(kNoPageOpen);
    auto& dialog = findReplaceDialog();
    // show() alone does nothing for a dialog that is already open, perhaps behind another window;
    // the next two calls bring it to the front and give it the keyboard.
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void MainWindow::commandFindNext()
{
    if (!page().page().isOpen())
        throw fp::HostError(kNoPageOpen);
    findReplaceDialog().findNext();
}

void MainWindow::commandFindInWeb()
{
    if (!app_->ActiveWeb())
        throw fp::HostError(fp::kNoWebOpen);
    if (!findInWeb_)
        findInWeb_ = new FindInWebDialog(*this, this);
    findInWeb_->show();
    findInWeb_->raise();
    findInWeb_->activateWindow();
}

// Without an open page the four view commands do nothing, whereas commands such as Save As or Find
// Next raise an error.
void MainWindow::commandNormalView()
{
    if (page().page().isOpen())
        page().setView(PageView::Normal);
}

void MainWindow::commandDesignView()
{
    if (page().page().isOpen())
        page().setView(PageView::Design);
}

void MainWindow::commandSplitView()
{
    if (page().page().isOpen())
        page().setView(PageView::Split);
}

void MainWindow::commandPreviewView()
{
    if (page().page().isOpen())
        page().setView(PageView::Preview);
}

void MainWindow::commandCheckWeb() { checkWeb(); }

// Runs when the active web changes and when the application calls the unload sink. The scans go
// with the rows: checkKeptWeb() hands checkScans_ to each check, so they would otherwise be
// carried from one web into the check of the next. The dock is emptied if it exists but is not
// made for this.
void MainWindow::clearCheckReport()
{
    checkRows_.clear();
    checkScans_ = {};
    if (checkReport_) {
        checkReport_->showRows(checkRows_);
        checkReport_->hide();
    }
}

// The dock and its connections are made once, at the first check. The row numbers it sends back
// are positions in checkRows_, so the rows it shows and that vector must be replaced together.
CheckReport& MainWindow::checkReportDock()
{
    if (!checkReport_) {
        checkReport_ = new CheckReport(this);
        addDockWidget(Qt::BottomDockWidgetArea, checkReport_);
        connect(checkReport_, &CheckReport::checkRequested, this, [this] { runCommand(&MainWindow::commandCheckWeb); });
        connect(checkReport_, &CheckReport::rowActivated, this,
                [this](int row) { reportingFailures([&] { showCheckRow(static_cast<std::size_t>(row)); }); });
        connect(checkReport_, &CheckReport::fixRequested, this,
                [this](int row) { reportingFailures([&] { applyCheckFix(static_cast<std::size_t>(row)); }); });
    }
    return *checkReport_;
}

const std::vector<CheckRow>& MainWindow::checkWeb()
{
    if (!web_)
        throw fp::HostError(fp::kNoWebOpen);
    // `held` refers to `edited`, so it is declared after it and is destroyed first. Both last
    // until the check has returned.
    ChangedPagesInEditors edited(*tabs_);
    const EditedPagesHeld held(web_->writes(), edited);
    return checkKeptWeb();
}

// The reference returned is to checkRows_, which the next check replaces and clearCheckReport()
// empties. A caller that needs a row beyond that has to copy it.
const std::vector<CheckRow>& MainWindow::checkKeptWeb()
{
    const auto web = app_->ActiveWeb();
    if (!web)
        throw fp::HostError(fp::kNoWebOpen);
    const auto addins = [this](const std::shared_ptr<fp::Web>& checked, const ReportFor& reportFor) {
        app_->raiseWebCheck(checked, reportFor);
    };
    checkRows_ = fphost::checkWeb(web, addins, &checkScans_);
    auto& report = checkReportDock();
    report.showRows(checkRows_);
    report.show();
    report.raise();
    showStatus(kCheckedWeb + std::to_string(checkRows_.size()) + kRowsFound);
    return checkRows_;
}

// Row numbers count from 0, so a report of three rows has 0 to 2. Showing a row and applying its
// fix both come through here, which turns a number from an outdated report into an error and not
// into a read past the end.
const CheckRow& MainWindow::checkRow(std::size_t row) const
{
    if (row >= checkRows_.size())
        throw fp::HostError(kNoSuchRow + std::to_string(row) + ".");
    return checkRows_[row];
}

void MainWindow::applyCheckFix(std::size_t row)
{
    const CheckRow& fixed = checkRow(row);
    if (!fixed.fix)
        throw fp::HostError("Row " + std::to_string(row) + kRowOffersNoFix);
    const auto apply = fixed.fix->apply; // the check below replaces the rows
    const std::string page = fixed.page;
    try {
        // A changed page takes the fix in its editor: a file written under it would be lost to its save.
        ChangedPagesInEditors edited(*tabs_);
        const EditedPagesHeld held(web_->writes(), edited);
        apply();
    } catch (const fp::Error& e) {
        // Names the page before the reason, as an error from deep within the fix may not say where
        // it happened. This catches fp::Error; other exceptions pass through as they are. The hold
        // on the edited pages has ended by then.
        throw fp::HostError(kFixNotMade + (page.empty() ? std::string("the web") : page) + ": " + e.what());
    }
    // Comes before the new check, so that editors without changes take up what the fix wrote to
    // their files.
    reloadRewrittenPages();
    checkWeb();
}

void MainWindow::reloadRewrittenPages()
{
    for (auto* editor : tabs_->openPages()) {
        auto& page = editor->page();
        // Reloading would lose the changes, and a changed page took the fix in its editor anyway.
        if (page.isModified())
            continue;
        const std::string bytes = readPage(*web_->pageStore(page.relativePath()), page.relativePath());
        // Compares the stored bytes with what the editor would write. Equal bytes mean that the
        // fix did not touch this page, and it is left alone.
        if (bytes != encodePage(page.text(), page.encoding()))
            page.reload();
    }
}

void MainWindow::showCheckRow(std::size_t row)
{
    const CheckRow shown = checkRow(row); // a copy: opening the page may close another web's rows
    if (shown.line == 0)
        throw fp::HostError("Row " + std::to_string(row) + kRowNamesNoFile);
    openPage(shown.page);
    auto& editor = page();
    // The row's offsets fit the page it names; selecting by them in whatever other page is current
    // would mark the wrong text.
    if (!editor.page().isOpen() || editor.page().relativePath() != shown.page)
        return;
    // The row counts bytes of the file; the editor counts characters of its text.
    const auto charOf = [&editor](std::size_t byte) {
        const auto& page = editor.page();
        // In UTF-8 "é" takes two bytes, so in "é<p>" the "<" is at byte 2 but is character 1. In
        // Windows-1252 a character is one byte, and the offset serves as it is.
        return page.encoding() == PageEncoding::Utf8 ? charIndexOfByte(page.textView(), byte) : byte;
    };
    // Start and end are converted separately, because the length counts bytes too and cannot be
    // added to a character position.
    editor.selectChars(charOf(shown.start), charOf(shown.start + shown.length));
    editor.editor()->setFocus();
}

void MainWindow::commandAbout()
{
    fp::MsgBox(std::string(kAboutText) + "\n" + kAboutVersion + kProgramVersion, fp::MsgButtons::Ok,
               fp::MsgIcon::Information, kHostTitle);
}

} // namespace fphost
