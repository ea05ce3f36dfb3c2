/*
 * Runs requests that arrive as lines on one file descriptor against the main window and writes one
 * JSON line per request to another. A reader thread fetches the lines and passes each step to the
 * window's thread through handOver, waiting for it to end, so requests run one after another.
 * handleLine stores the line, resumeLine runs it once no preview is loading and is polled until an
 * awaited answer arrives, and finishLine adds the recorded events and replies. The handover flags
 * are shared by both threads under mutex_; the widgets are touched on the window's thread alone.
 */
#include "host/automation.h"

#include "host/addin_loader.h"
#include "host/automation_request.h"
#include "host/web_server.h"
#include "host/bar_view.h"
#include "host/folder_list.h"
#include "host/form_probe.h"
#include "host/line_io.h"
#include "host/main_window.h"
#include "platform/fd_io.h"
#include "host/page_document.h"
#include "host/web_disk.h"
#include "host/window_probe.h"
#include "platform/automation.h"
#include "platform/credentials.h"
#include "platform/errors.h"
#include "platform/service_forms.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QPixmap>
#include <QStatusBar>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <chrono>
#include <map>
#include <unistd.h>

namespace fphost {

namespace {

using nlohmann::json;

constexpr const char* kPageKeptOpen = "The open page was kept open, so nothing was changed.";
constexpr const char* kNotInPreview = "The page is not in the Preview view.";
constexpr const char* kPreviewSilent = "The preview did not finish loading the page or answering in time.";
// One limit for the whole request, counted from handleLine: time spent waiting for the page to
// load is no longer available for the script's answer.
constexpr int kPreviewWaitMs = 30000;
// The reader thread sleeps this long between two looks at a waiting request, which leaves the
// window's event loop free.
constexpr std::chrono::milliseconds kWaitPoll{5};

const char* viewName(PageView view)
{
    return view == PageView::Preview ? "preview" : "normal";
}

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// value. Refused leaves the switch and gets the text below.
const char* openedName(MainWindow::Opened opened)
{
    switch (opened) {
    case MainWindow::Opened::Editor: return "editor";
    case MainWindow::Opened::Viewer: return "viewer";
    case MainWindow::Opened::Opener: return "opener";
    case MainWindow::Opened::Refused: break;
    }
    return "refused";
}

const char* encodingName(PageEncoding encoding)
{
    return encoding == PageEncoding::Windows1252 ? "windows-1252" : "utf-8";
}

// Raises fp::HostError when the walk's bound cut the listing: a part passed off as the whole web
// would tell its files wrongly.
void listFolder(const fp::WebFolder& folder, const std::string& relative, json& out)
{
    // Read once, so the folders and files listed come from the same look at the directory.
    const fp::FolderContents contents = folder.Contents();
    if (contents.cut)
        throw fp::HostError(fp::kWebTooLarge);
    // Paths are relative to the web and have no leading slash: at the root "images" stays
    // "images", and a file in it becomes "images/a.gif". A folder comes before its own contents,
    // and the subfolders of a level before its files.
    for (auto& sub : contents.folders) {
        const std::string path = relative.empty() ? sub->Name() : relative + "/" + sub->Name();
        out.push_back({{"path", path}, {"folder", true}});
        listFolder(*sub, path, out);
    }
    for (auto& file : contents.files)
        out.push_back({{"path", relative.empty() ? file->Name() : relative + "/" + file->Name()}, {"folder", false}});
}

// Declared ahead because bars and popups describe each other: a popup's description contains the
// controls of its inner bar.
json describeControl(const fp::CommandBarControl& control);

json describeControls(const HostBar& bar)
{
    json controls = json::array();
    for (auto& control : bar.controls()->all())
        controls.push_back(describeControl(*control));
    return controls;
}

json describeControl(const fp::CommandBarControl& control)
{
    // Every control gets the same keys. A popup keeps the null style and picture, and a button
    // keeps the empty list of controls, so a driver need not test whether a key exists.
    json described = {{"type", static_cast<int>(control.Type())},
                      {"id", control.Id()},
                      {"caption", control.Caption()},
                      {"tooltip", control.TooltipText()},
                      {"tag", control.Tag()},
                      {"beginGroup", control.BeginGroup()},
                      {"onAction", control.OnAction()},
                      {"temporary", control.Temporary()},
                      {"style", nullptr},
                      {"picture", nullptr},
                      {"controls", json::array()}};
    if (auto* button = dynamic_cast<const HostButton*>(&control)) {
        described["style"] = static_cast<int>(button->Style());
        if (auto picture = button->picture())
            described["picture"] = picture->path();
    } else if (auto* popup = dynamic_cast<const HostPopup*>(&control)) {
        described["controls"] = describeControls(*popup->bar());
    }
    return described;
}

json describeBars(const HostCommandBars& bars)
{
    json list = json::array();
    for (auto& bar : bars.bars())
        list.push_back({{"name", bar->Name()},
                        {"visible", bar->Visible()},
                        {"temporary", bar->Temporary()},
                        {"controls", describeControls(*bar)}});
    return list;
}

// A missing value becomes null, which keeps it apart from a stored zero or an empty text. Numbers
// stay numbers in the reply.
json registryValue(const std::optional<fp::RegistryValue>& value)
{
    if (!value)
        return nullptr;
    if (auto number = std::get_if<std::int64_t>(&*value))
        return *number;
    return std::get<std::string>(*value);
}

} // namespace

// The window is the parent, so Qt deletes the server together with it. The constructor redirects
// the window's dialogs and notices into events; no request is read before start().
AutomationServer::AutomationServer(MainWindow& window, int requestFd, int replyFd)
    : QObject(&window), window_(window), watcher_(new FormWatcher(this)), requestFd_(requestFd), replyFd_(replyFd)
{
    // A byte in this pipe wakes the reader while it waits for input. The close-on-exec flag keeps
    // both ends out of programs the host starts.
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0)
        throw fp::HostError(std::string("The automation mode cannot start: ") + std::strerror(errno) + ".");
    window_.setFolderChooser([](const std::string& title, const std::vector<std::string>& offered)
                                 -> std::optional<std::string> {
        // An empty queue and a queued cancel both end as no answer, so no real dialog opens and
        // nothing waits for a user.
        auto answer = fp::automation::takeFileDialogAnswer().value_or(std::nullopt);
        fp::automation::recordEvent({{"type", "filedialog"},
                                     {"filter", title},
                                     {"offered", offered},
                                     {"result", answer ? json(*answer) : json(nullptr)}});
        return answer;
    });
    // Closing the window only sets the flag. finishLine acts on it after the reply, so a request
    // that closes the window is still answered.
    connect(&window_, &MainWindow::closed, this, [this] { quitting_ = true; });
    connect(&window_, &MainWindow::viewerShown, this, [](const QString& address) {
        fp::automation::recordEvent({{"type", "open-viewer"}, {"address", address.toStdString()}});
    });
    // Notes go into the events and still reach the window, so the user sees the same as without
    // automation.
    setServerNotes([this](const std::string& note) {
        fp::automation::recordEvent({{"type", "note"}, {"text", note}});
        window_.tellNote(note);
    });
    webNew_ = window_.app().connectOnWebNew([](std::shared_ptr<fp::Web> web) {
        fp::automation::recordEvent({{"type", "web-new"}, {"url", web ? json(web->Url()) : json(nullptr)}});
    });
    connect(window_.statusBar(), &QStatusBar::messageChanged, this, [](const QString& text) {
        // Qt sends this signal with an empty text when a message is cleared, and that is not worth
        // an event.
        if (!text.isEmpty())
            fp::automation::recordEvent({{"type", "status"}, {"text", text.toStdString()}});
    });
}

// The pointer can be null, as start() accepts null. Requests about add-ins then fail with this
// message while the others keep working.
AddinLoader& AutomationServer::loader() const
{
    if (!loader_)
        throw fp::HostError("The add-ins could not be read from the registry.");
    return *loader_;
}

AutomationServer::~AutomationServer()
{
    setServerNotes([this](const std::string& note) { window_.tellNote(note); });
    // Must come before the join: it releases a reader blocked in handOver or on its input. The
    // pipe is closed after the join because the reader uses it until its end.
    stopReading();
    if (reader_.joinable())
        reader_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

void AutomationServer::start(AddinLoader* loader)
{
    // Set before the thread exists, so the first request already sees it.
    loader_ = loader;
    reader_ = std::thread([this] { readRequests(); });
}

// Runs on the reader thread and touches no widget. It ends when the input ends or when handOver
// reports that the server is stopping.
void AutomationServer::readRequests()
{
    LineReader input(requestFd_, stopPipe_[0], kMaxRequestBytes + 1);
    while (auto line = input.next()) {
        // The line moves into the task, because the task runs on another thread and must not
        // depend on this loop's variable.
        if (!handOver([this, line = std::move(*line)] { handleLine(line); }))
            return;
        // A request that waits for the preview lets the event loop run freely in between:
        // the browser engine makes no progress inside a nested loop.
        while (waiting_) {
            std::this_thread::sleep_for(kWaitPoll);
            if (!handOver([this] { resumeLine(); }))
                return;
        }
    }
    // After a stop this does nothing, as handOver refuses new tasks; after a real end of input it
    // makes the host quit.
    handOver([this] { endOfInput(); });
}

// Queues the task on the window's thread and blocks until it has run. There is a single pending
// flag, so only the reader thread may call this. False means that the caller must end its loop.
bool AutomationServer::handOver(std::function<void()> task)
{
    std::unique_lock lock(mutex_);
    if (stopping_)
        return false;
    taskPending_ = true;
    // Posted under the lock: the server cannot be past stopReading() meanwhile.
    QMetaObject::invokeMethod(this, [this, task = std::move(task)] {
        task();
        taskDone();
    }, Qt::QueuedConnection);
    // Waiting releases the mutex, which taskDone needs in order to report. Checking stopping_ as
    // well matters when the server stops before the queued task has had its turn.
    taskDone_.wait(lock, [this] { return !taskPending_ || stopping_; });
    // Can be false although the task ran: the quit request stops the reading from inside its own
    // task, and the reader then takes no further line.
    return !stopping_;
}

void AutomationServer::taskDone()
{
    std::lock_guard lock(mutex_);
    taskPending_ = false;
    taskDone_.notify_all();
}

// Called when a request ends the host and again by the destructor; the flag makes the second call
// do nothing.
void AutomationServer::stopReading()
{
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    stopping_ = true;
    taskDone_.notify_all();
    const char wake = 0;
    // A signal can interrupt the write before the byte is out, so it is repeated. Any other
    // outcome ends the loop.
    while (::write(stopPipe_[1], &wake, 1) < 0 && errno == EINTR) {
    }
}

void AutomationServer::handleLine(const std::string& line)
{
    line_ = line;
    reply_.reset();
    answer_.reset();
    waitingSince_.start();
    // Set before the first attempt, so that an early return from resumeLine leaves it true and the
    // reader keeps polling. The reader looks at it only between tasks.
    waiting_ = true;
    resumeLine();
}

bool AutomationServer::previewLoading() const
{
    auto* preview = window_.page().shownPreview();
    return (preview && preview->loading()) || window_.viewerLoading();
}

// Called again and again for one request. No reply_ means the request has not run; an answer_
// means that it ran and a preview script still owes its result. A preview.eval, for instance, runs
// in the first call that finds the preview loaded, and later calls only check for the answer.
void AutomationServer::resumeLine()
{
    const bool expired = waitingSince_.elapsed() > kPreviewWaitMs;
    // Keeps a request from running a second time while its answer is awaited.
    if (!reply_) {
        // Every request sees the preview as rendered, not half loaded.
        if (previewLoading() && !expired)
            return;
        takeDiskChanges();
        // Also reached when the time ran out with the preview still loading. Requests that do not
        // need the preview then succeed, and the others are refused by renderedPreview.
        reply_ = run(line_);
    }
    // Checked in the same pass as the run, so an answer that is already there is sent without
    // another poll.
    if (answer_) {
        if (!answer_->given && !expired)
            return;
        reply_ = answerReply(*answer_);
        answer_.reset();
    }
    waiting_ = false;
    finishLine(*reply_);
}

json AutomationServer::answerReply(const PagePreview::Answer& answer)
{
    // Still not given at this point means that the time limit passed.
    if (!answer.given)
        return {{"ok", false}, {"error", kPreviewSilent}};
    try {
        return {{"ok", true}, {"value", PagePreview::valueOf(answer)}};
    } catch (const std::exception& e) {
        return {{"ok", false}, {"error", e.what()}};
    }
}

void AutomationServer::finishLine(json reply)
{
    // Comes first, so that events caused by the request's aftermath, such as closed forms, go out
    // with this reply and not the next.
    settle();
    json events = json::array();
    for (auto& event : fp::automation::takeEvents())
        events.push_back(std::move(event));
    reply["events"] = std::move(events);
    writeReply(reply);
    // The reply is already written, so the driver gets an answer to its last request before the
    // event loop ends.
    if (quitting_) {
        stopReading();
        QCoreApplication::exit(0);
    }
}

// A driver that closes its end without sending quit ends the host the same way. No reply is due,
// so the events collected during the shutdown are dropped.
void AutomationServer::endOfInput()
{
    if (quitting_)
        return;
    quitting_ = true;
    shutdown();
    fp::automation::takeEvents();
    QCoreApplication::exit(0);
}

// What the folder list's file-system watcher has seen is waiting to be read: changes from
// outside before a request, the request's own writes after it.
void AutomationServer::takeDiskChanges()
{
    // User input is left in Qt's queue, so a key or click cannot run in the middle of a request.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void AutomationServer::settle()
{
    takeDiskChanges();
    // Handling a posted event can post another, hence several rounds; the fixed number keeps an
    // endless chain from holding up the reply.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        // Objects given to deleteLater are destroyed only when asked for by this event type or by
        // a suitable event loop. Asking here removes closed forms before the scan below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Brings the widgets in line with the bar model before the reply is sent.
    window_.barView().flush();
    watcher_->scan();
}

// A compact dump contains no raw line break, as breaks inside strings are escaped, so one reply is
// exactly one line. Bytes that are not valid UTF-8 are replaced, since dump would otherwise throw.
void AutomationServer::writeReply(const json& reply)
{
    // A driver that went away reads no more replies; the request has run all the same.
    fp::writeAll(replyFd_, reply.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
}

void AutomationServer::shutdown()
{
    try {
        // The result is ignored on purpose: even a page that stays open does not stop the host
        // from quitting. The add-ins are shut down after this.
        window_.closePage();
    } catch (const std::exception&) {
        // Quitting goes on; the failure was told in a message box.
    }
    if (loader_)
        loader_->shutdown();
}

// ---- Requests --------------------------------------------------------------------------
// Each runs one request against the running host and gives its results.

json AutomationServer::hostRequest(const json&)
{
    // Web and page are optional here, and what is not open is told as null instead of failing the
    // request.
    auto web = window_.app().ActiveWeb();
    auto& page = window_.page();
    return {{"version", window_.app().Version()},
            {"activeWeb", web ? json(web->Url()) : json(nullptr)},
            {"activePage", page.isOpen() ? json(page.relativePath()) : json(nullptr)},
            {"view", page.isOpen() ? json(viewName(page.view())) : json(nullptr)}};
}

json AutomationServer::webOpen(const json& r)
{
    bool opened = false;
    // A "path" takes precedence when both arguments are present.
    if (r.contains("path")) {
        opened = window_.openLocation(textArgument(r, "path"));
    } else {
        const std::string url = textArgument(r, "url");
        // The search starts and ends at position 0, so this tests for a prefix. File addresses
        // open as local webs, and any other address is treated as a web on a server.
        opened = url.rfind(kFileUrlPrefix, 0) == 0 ? window_.openLocation(url) : window_.openServerWeb(url);
    }
    if (!opened)
        throw fp::HostError(kPageKeptOpen);
    // Relies on the check above: after a successful opening there is an active web to ask.
    return {{"url", window_.app().ActiveWeb()->Url()}};
}

json AutomationServer::webNew(const json& r)
{
    if (!window_.newWeb(textArgument(r, "path")))
        throw fp::HostError(kPageKeptOpen);
    return {{"url", window_.app().ActiveWeb()->Url()}};
}

json AutomationServer::webClose(const json&)
{
    if (!window_.closeWeb())
        throw fp::HostError(kPageKeptOpen);
    return json::object();
}

json AutomationServer::webFiles(const json&)
{
    auto web = window_.app().ActiveWeb();
    if (!web)
        throw fp::HostError(fp::kNoWebOpen);
    json files = json::array();
    // The empty path marks the root, whose entries get no prefix.
    listFolder(*web->RootFolder(), "", files);
    return {{"files", files}};
}

// Shared guard of the page requests: they get an open page or end with one common error.
PageEditor& AutomationServer::openPage() const
{
    auto& page = window_.page();
    if (!page.isOpen())
        throw fp::HostError(kNoPageOpen);
    return page;
}

json AutomationServer::pageOpen(const json& r)
{
    const std::string path = textArgument(r, "path");
    window_.openPage(path);
    auto& page = window_.page();
    // Success is judged by the state afterwards: the open page must be the requested one. If the
    // user's earlier page stayed open, its path differs and the request fails.
    if (!page.isOpen() || page.relativePath() != path)
        throw fp::HostError(kPageKeptOpen);
    return {{"path", page.relativePath()}, {"encoding", encodingName(page.encoding())}};
}

json AutomationServer::pageClose(const json&)
{
    if (!window_.closePage())
        throw fp::HostError(kPageKeptOpen);
    return json::object();
}

json AutomationServer::pageView(const json& r)
{
    const std::string mode = textArgument(r, "mode");
    auto& page = openPage();
    // Refused before the view changes. After a switch to the preview, the next request waits in
    // resumeLine until the page has loaded.
    if (mode != "normal" && mode != "preview")
        throw fp::HostError("The view is \"normal\" or \"preview\", not \"" + mode + "\".");
    page.setView(mode == "preview" ? PageView::Preview : PageView::Normal);
    return json::object();
}

json AutomationServer::pageSelect(const json& r)
{
    auto& page = openPage();
    // The caret can be placed by text or the selection by offsets. Text wins over offsets, and
    // "after" over "before", when several are given.
    if (r.contains("after") || r.contains("before")) {
        const bool after = r.contains("after");
        const std::string needle = textArgument(r, after ? "after" : "before");
        if (!page.placeCaretBy(needle, after))
            throw fp::HostError("The page does not contain \"" + needle + "\".");
        return json::object();
    }
    const auto start = offsetArgument(r, "start");
    const auto end = offsetArgument(r, "end");
    const auto length = page.charLength();
    // An offset equal to the length is the position behind the last character. In a page of 10
    // characters 10 is valid and 11 is refused.
    if (start > length || end > length)
        throw fp::HostError("The page has only " + std::to_string(length) + " characters.");
    page.selectChars(start, end);
    return json::object();
}

json AutomationServer::pageText(const json&)
{
    return {{"text", openPage().text()}};
}

json AutomationServer::pageSelection(const json&)
{
    const auto& page = openPage();
    const auto [start, end] = page.selectionChars();
    return {{"start", start}, {"end", end}, {"firstLine", page.firstLineShown()}};
}

json AutomationServer::pageSave(const json&)
{
    window_.savePage();
    return json::object();
}

// A preview still loading here means that the wait in resumeLine ran out, since a request
// otherwise runs only after loading has ended. That is why the error speaks of time.
PagePreview& AutomationServer::renderedPreview() const
{
    auto* preview = openPage().shownPreview();
    if (!preview)
        throw fp::HostError(kNotInPreview);
    if (preview->loading())
        throw fp::HostError(kPreviewSilent);
    return *preview;
}

json AutomationServer::previewEval(const json& r)
{
    const std::string expression = textArgument(r, "expression");
    // The reply is made from the answer once it comes (resumeLine).
    answer_ = renderedPreview().startEvaluation(expression);
    // A placeholder that resumeLine replaces with the script's value or error.
    return json::object();
}

json AutomationServer::previewClick(const json& r)
{
    const std::string selector = textArgument(r, "selector");
    // Storing the answer makes the reply wait until the click has been carried out in the page, as
    // with an evaluation.
    answer_ = renderedPreview().startClick(selector);
    return json::object();
}

json AutomationServer::windowFolders(const json&)
{
    json rows = json::array();
    for (const auto& row : window_.folderList().rows()) {
        json described = {{"path", row.path}, {"folder", row.folder}, {"expanded", row.expanded}, {"open", row.open}};
        // Present only on rows that are notes, so a driver tests for the key.
        if (row.note)
            described["note"] = true;
        rows.push_back(std::move(described));
    }
    return {{"rows", rows}};
}

json AutomationServer::windowExpand(const json& r)
{
    const std::string path = textArgument(r, "path");
    // Without "expanded" the folder is opened. A value that is not a boolean makes the JSON
    // library throw, and run() reports that as a bad argument.
    window_.folderList().setExpanded(path, r.value("expanded", true));
    return json::object();
}

json AutomationServer::windowActivate(const json& r)
{
    const std::string path = textArgument(r, "path");
    // Limits the request to files that the list knows, so a driver cannot activate what a user
    // could not see there.
    if (!window_.folderList().hasFile(path))
        throw fp::HostError("The folder list has no file " + path + ".");
    return {{"opened", openedName(window_.activateFile(path))}};
}

json AutomationServer::addins(const json&)
{
    json list = json::array();
    for (auto& record : loader().records()) {
        json entry = {{"progId", record.progId}, {"description", record.description}, {"connected", record.connected}};
        // The key is left out when the add-in has no error to report.
        if (!record.error.empty())
            entry["error"] = record.error;
        list.push_back(entry);
    }
    return {{"addins", list}};
}

json AutomationServer::addinConnect(const json& r)
{
    loader().connect(textArgument(r, "progId"));
    return json::object();
}

json AutomationServer::addinDisconnect(const json& r)
{
    loader().disconnect(textArgument(r, "progId"));
    return json::object();
}

json AutomationServer::bars(const json&)
{
    return {{"bars", describeBars(*window_.app().bars())}};
}

json AutomationServer::barsClick(const json& r)
{
    const std::string barName = textArgument(r, "bar");
    const json& path = argument(r, "path");
    // Checked by hand for a clear message. The empty list needs its own test, because all_of is
    // true for it.
    if (!path.is_array() || path.empty() ||
        !std::all_of(path.begin(), path.end(), [](const json& caption) { return caption.is_string(); }))
        throw fp::HostError("\"path\" must be a list of captions.");
    auto& bars = *window_.app().bars();
    // An empty name stands for the menu bar. The cast holds because the model's list contains only
    // HostBar objects, and an unknown name throws inside Item.
    auto bar = barName.empty() ? bars.menuBar() : std::static_pointer_cast<HostBar>(bars.Item(barName));
    // The captions lead from the bar inwards: ["&Shop", "&Cart"] is the control "&Cart" in the
    // menu "&Shop".
    auto control = findControl(*bar, path.get<std::vector<std::string>>());
    if (!control)
        throw fp::HostError("There is no control " + path.dump() + " on the bar \"" + bar->Name() + "\".");
    auto button = std::dynamic_pointer_cast<HostButton>(control);
    if (!button)
        throw fp::HostError("The control " + path.dump() + " is a popup, not a button.");
    // Goes through the view instead of calling the button's click() directly; the view hands back
    // a handler's failure as text, and an empty text means success.
    const std::string failure = window_.barView().click(button);
    if (!failure.empty())
        throw fp::HostError("The click handler failed: " + failure);
    return json::object();
}

json AutomationServer::forms(const json&)
{
    return {{"forms", listForms()}};
}

json AutomationServer::formGet(const json& r)
{
    return describeForm(findForm(textArgument(r, "form")));
}

json AutomationServer::formSet(const json& r)
{
    // The whole request is passed on, so setControl decides which value arguments apply to the
    // control.
    setControl(findForm(textArgument(r, "form")), textArgument(r, "control"), r);
    return json::object();
}

json AutomationServer::formClick(const json& r)
{
    clickControl(findForm(textArgument(r, "form")), textArgument(r, "control"));
    return json::object();
}

json AutomationServer::formChoose(const json& r)
{
    chooseEntry(findForm(textArgument(r, "form")), textArgument(r, "control"), r);
    return json::object();
}

json AutomationServer::formClose(const json& r)
{
    findForm(textArgument(r, "form")).close();
    return json::object();
}

json AutomationServer::treeSelect(const json& r)
{
    selectTreeNode(findForm(textArgument(r, "form")), textArgument(r, "control"), textArgument(r, "path"),
                   flagArgument(r, "double"));
    return json::object();
}

json AutomationServer::formGeometry(const json& r)
{
    std::optional<std::string> control;
    // The control is optional, and without it the form alone is named.
    if (r.contains("control"))
        control = textArgument(r, "control");
    return describeGeometry(findForm(textArgument(r, "form")), control);
}

json AutomationServer::formKey(const json& r)
{
    pressKey(findForm(textArgument(r, "form")), textArgument(r, "key"));
    return json::object();
}

json AutomationServer::windowMenus(const json&)
{
    // Bar changes are rendered with a delay, so without this the menus could be described as they
    // were before the latest change.
    window_.barView().flush();
    return {{"menus", describeMenus(*window_.menuBar())}};
}

json AutomationServer::windowGeometry(const json&)
{
    return describeGeometry(window_, std::nullopt);
}

json AutomationServer::windowStatus(const json&)
{
    return {{"text", window_.statusBar()->currentMessage().toStdString()}};
}

json AutomationServer::fileDialogQueue(const json& r)
{
    // The answer has to be queued before the request that opens the dialog, because that request
    // is not finished until the dialog has its answer. A cancel needs no "path".
    if (flagArgument(r, "cancel"))
        fp::automation::queueFileDialogAnswer(std::nullopt);
    else
        fp::automation::queueFileDialogAnswer(textArgument(r, "path"));
    return json::object();
}

json AutomationServer::msgboxQueue(const json& r)
{
    const std::string button = textArgument(r, "button");
    // The name is resolved now, so a misspelled button fails this request and not a later one that
    // happens to show a message box.
    const auto answer = fp::answerNamed(button);
    if (!answer)
        throw fp::HostError("There is no message box button \"" + button + "\".");
    fp::automation::queueMessageBoxAnswer(*answer);
    return json::object();
}

json AutomationServer::credentialsQueue(const json& r)
{
    // Returns early so that a cancel can be sent without a user or password.
    if (flagArgument(r, "cancel")) {
        fp::queueCredentialsAnswer(std::nullopt);
        return json::object();
    }
    fp::queueCredentialsAnswer(
        fp::CredentialsAnswer{{textArgument(r, "user"), textArgument(r, "password")}, flagArgument(r, "remember")});
    return json::object();
}

json AutomationServer::screenshot(const json& r)
{
    // The cast gives both branches the type QWidget&, so the result refers to the real widget.
    QWidget& widget = r.contains("form") ? findForm(textArgument(r, "form")) : static_cast<QWidget&>(window_);
    const std::string file = textArgument(r, "file");
    // The format is always PNG, whatever ending the file name has.
    if (!widget.grab().save(QString::fromStdString(file), "PNG"))
        throw fp::HostError("The screenshot cannot be written to " + file + ".");
    return {{"file", file}};
}

json AutomationServer::settingsGet(const json& r)
{
    const std::string key = textArgument(r, "key");
    // Going through the section tells a missing setting, answered with null, from one that holds
    // an empty text.
    for (auto& [name, value] : fp::Settings().GetAllSettings(textArgument(r, "app"), textArgument(r, "section")))
        if (name == key)
            return {{"value", value}};
    return {{"value", nullptr}};
}

json AutomationServer::settingsSection(const json& r)
{
    // Starts as an object, so a section without settings gives {} and not null.
    json values = json::object();
    for (auto& [name, value] : fp::Settings().GetAllSettings(textArgument(r, "app"), textArgument(r, "section")))
        values[name] = value;
    return {{"values", values}};
}

json AutomationServer::settingsSet(const json& r)
{
    fp::Settings().SaveSetting(textArgument(r, "app"), textArgument(r, "section"), textArgument(r, "key"),
                               textArgument(r, "value"));
    return json::object();
}

json AutomationServer::registryGet(const json& r)
{
    return {{"value", registryValue(fp::Registry::user().get(textArgument(r, "key"), textArgument(r, "name")))}};
}

json AutomationServer::quit(const json&)
{
    // Only marks the end and closes things down. The event loop is left in finishLine, after this
    // request's reply has gone out.
    quitting_ = true;
    shutdown();
    return json::object();
}

// Turns every outcome of a request into a reply with "ok", so a failing handler does not end the
// session. Handlers report failure by throwing.
json AutomationServer::run(const std::string& line)
{
    using Handler = json (AutomationServer::*)(const json&);
    // Built once, on the first request. A new request needs an entry here as well as its method.
    static const std::map<std::string, Handler> requests = {
        {"host", &AutomationServer::hostRequest},
        {"web.open", &AutomationServer::webOpen},
        {"web.new", &AutomationServer::webNew},
        {"web.close", &AutomationServer::webClose},
        {"web.files", &AutomationServer::webFiles},
        {"page.open", &AutomationServer::pageOpen},
        {"page.close", &AutomationServer::pageClose},
        {"page.view", &AutomationServer::pageView},
        {"page.select", &AutomationServer::pageSelect},
        {"page.text", &AutomationServer::pageText},
        {"page.selection", &AutomationServer::pageSelection},
        {"page.save", &AutomationServer::pageSave},
        {"preview.eval", &AutomationServer::previewEval},
        {"preview.click", &AutomationServer::previewClick},
        {"window.folders", &AutomationServer::windowFolders},
        {"window.expand", &AutomationServer::windowExpand},
        {"window.activate", &AutomationServer::windowActivate},
        {"addins", &AutomationServer::addins},
        {"addin.connect", &AutomationServer::addinConnect},
        {"addin.disconnect", &AutomationServer::addinDisconnect},
        {"bars", &AutomationServer::bars},
        {"bars.click", &AutomationServer::barsClick},
        {"forms", &AutomationServer::forms},
        {"form.get", &AutomationServer::formGet},
        {"form.set", &AutomationServer::formSet},
        {"form.click", &AutomationServer::formClick},
        {"form.choose", &AutomationServer::formChoose},
        {"form.close", &AutomationServer::formClose},
        {"form.geometry", &AutomationServer::formGeometry},
        {"form.key", &AutomationServer::formKey},
        {"window.menus", &AutomationServer::windowMenus},
        {"window.geometry", &AutomationServer::windowGeometry},
        {"window.status", &AutomationServer::windowStatus},
        {"tree.select", &AutomationServer::treeSelect},
        {"filedialog.queue", &AutomationServer::fileDialogQueue},
        {"msgbox.queue", &AutomationServer::msgboxQueue},
        {"credentials.queue", &AutomationServer::credentialsQueue},
        {"screenshot", &AutomationServer::screenshot},
        {"settings.get", &AutomationServer::settingsGet},
        {"settings.section", &AutomationServer::settingsSection},
        {"settings.set", &AutomationServer::settingsSet},
        {"registry.get", &AutomationServer::registryGet},
        {"quit", &AutomationServer::quit},
    };

    auto parsed = parseRequest(line);
    // A line that cannot be parsed is answered like a failed request, and the reading goes on.
    if (auto* refused = std::get_if<RequestError>(&parsed))
        return {{"ok", false}, {"error", refused->message}};
    // These are references into `parsed`, which therefore has to stay alive until the handler has
    // returned.
    const auto& [cmd, request] = std::get<Request>(parsed);
    auto found = requests.find(cmd);
    if (found == requests.end())
        return {{"ok", false}, {"error", "Unknown cmd \"" + cmd + "\"."}};
    try {
        json reply = (this->*found->second)(request);
        // Handlers must return a JSON object, because this sets a key on it; an array would throw.
        reply["ok"] = true;
        return reply;
    } catch (const json::exception& e) {
        // This handler must stay before the general one: the library's exceptions derive from
        // std::exception and would otherwise lose the hint about the argument.
        return {{"ok", false}, {"error", std::string("A bad argument: ") + e.what()}};
    } catch (const std::exception& e) {
        return {{"ok", false}, {"error", e.what()}};
    }
}

} // namespace fphost
