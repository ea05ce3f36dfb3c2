/*
 * Answers automation requests one at a time against the main window and gathers what happened
 * meanwhile as events for the reply. The constructor replaces the window's choosers and
 * confirmations with versions that need no user, and hooks its signals so that they record events.
 * For each line the channel calls handleLine, which stores the request and enters resumeLine; that
 * returns false while a preview is loading or a script is unanswered, and is entered again later.
 * Once the reply is ready, finishLine settles the GUI, attaches the events and writes it. Quitting
 * only sets a flag and closes things down, so the reply still goes out before the application
 * exits.
 */
#include "host/automation/automation.h"

#include "host/addins/addin_loader.h"
#include "host/automation/automation_channel.h"
#include "host/automation/automation_request.h"
#include "host/window/bar_view.h"
#include "host/window/failure_report.h"
#include "host/automation/form_probe.h"
#include "host/preview/design_view.h"
#include "host/window/main_window.h"
#include "host/webs/web_server.h"
#include "platform/automation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStatusBar>

namespace fphost {

namespace {

using nlohmann::json;

// Counted from the arrival of the request and shared by both waits: if loading took 20 s, a script
// has 10 s left to answer.
constexpr int kPreviewWaitMs = 30000;
// A publish's progress is recorded at its first file and then at most this often.
constexpr auto kPublishProgressEvery = std::chrono::milliseconds(500);

// A publish's progress as "progress" events, since no one can press its Cancel.
PublishProgress recordedPublishProgress(const std::string& to)
{
    // Shared, so that copies of the returned callback keep one common time; each call of this
    // function starts empty, so a new publish records its first report at once.
    auto last = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
    return [to, last](const publish::Progress& progress) {
        const auto now = std::chrono::steady_clock::now();
        // With reports at 0, 200, 499 and 500 ms, only the first and last are recorded. The final
        // report of a publish can therefore be left out.
        if (!*last || now - **last >= kPublishProgressEvery) {
            *last = now;
            fp::automation::recordEvent({{"type", "progress"}, {"address", to}, {"path", progress.path},
                                         {"files", progress.files}, {"totalFiles", progress.totalFiles},
                                         {"bytes", progress.bytes}, {"totalBytes", progress.totalBytes}});
        }
        return true;
    };
}

// msgbox.queue, filedialog.queue, credentials.queue.
bool queuesAnAnswer(const std::string& line)
{
    // A line that does not parse gives false and so counts as an ordinary request.
    const auto parsed = parseRequest(line);
    const auto* request = std::get_if<Request>(&parsed);
    return request && request->cmd.ends_with(".queue");
}

} // namespace

AutomationServer::AutomationServer(MainWindow& window, int requestFd, int replyFd)
    : QObject(&window), window_(window), watcher_(new FormWatcher(this)),
      channel_(std::make_unique<AutomationChannel>(requestFd, replyFd, nullptr)),
      context_{window, nullptr, [this] { quit(); }, nullptr}
{
    const auto queuedAnswer = [](const std::string& title, const std::vector<std::string>& offered)
        -> std::optional<std::string> {
        // An empty outer optional and an empty inner one both end as nullopt, recorded as a null
        // result.
        auto answer = fp::automation::takeFileDialogAnswer().value_or(std::nullopt);
        fp::automation::recordEvent({{"type", "filedialog"},
                                     {"filter", title},
                                     {"offered", offered},
                                     {"result", answer ? json(*answer) : json(nullptr)}});
        return answer;
    };
    window_.setFolderChooser(queuedAnswer);
    window_.setNameAsker(queuedAnswer);
    window_.setPlanConfirmation([](const std::string& text, bool deleteExtra) -> std::optional<bool> {
        if (fp::MsgBox(text, fp::MsgButtons::OkCancel, fp::MsgIcon::Question, kHostTitle) != fp::MsgAnswer::Ok)
            return std::nullopt;
        return deleteExtra;
    });
    window_.setPublishProgress(recordedPublishProgress);
    connect(&window_, &MainWindow::closed, this, [this] { quitting_ = true; });
    connect(&window_, &MainWindow::viewerShown, this, [](const QString& address) {
        fp::automation::recordEvent({{"type", "open-viewer"}, {"address", address.toStdString()}});
    });
    setServerNotes([this](const std::string& note) {
        fp::automation::recordEvent({{"type", "note"}, {"text", note}});
        window_.tellNote(note);
    });
    webNew_ = window_.app().connectOnWebNew([](std::shared_ptr<fp::Web> web) {
        fp::automation::recordEvent({{"type", "web-new"}, {"url", web ? json(web->Url()) : json(nullptr)}});
    });
    // Clearing the status bar also emits this signal, with an empty text.
    connect(window_.statusBar(), &QStatusBar::messageChanged, this, [](const QString& text) {
        if (!text.isEmpty())
            fp::automation::recordEvent({{"type", "status"}, {"text", text.toStdString()}});
    });
}

AutomationServer::~AutomationServer()
{
    setServerNotes([this](const std::string& note) { window_.tellNote(note); });
    // The reading thread is done with the server before anything of it is gone.
    channel_.reset();
}

// `atStart` is not run here but held until the first request that does not queue an answer, so
// answers can be queued before it needs them.
void AutomationServer::start(AddinLoader* loader, std::function<void()> atStart)
{
    context_.addins = loader;
    atStart_ = std::move(atStart);
    channel_->start({[this](const std::string& line) { return handleLine(line); },
                     [this] { return resumeLine(); },
                     [this] { endOfInput(); }});
}

bool AutomationServer::handleLine(const std::string& line)
{
    line_ = line;
    reply_.reset();
    context_.answer.reset();
    waitingSince_.start();
    return resumeLine();
}

bool AutomationServer::previewLoading() const
{
    const auto* editor = window_.openEditor();
    auto* preview = editor ? editor->shownPreview() : nullptr;
    auto* design = editor ? editor->shownDesign() : nullptr;
    return (preview && preview->loading()) || (design && design->busy()) || window_.viewerLoading();
}

bool AutomationServer::resumeLine()
{
    // Past the limit a request runs even if the preview is still loading, while an unanswered
    // script gets an error reply.
    const bool expired = waitingSince_.elapsed() > kPreviewWaitMs;
    // A filled reply_ means the request already ran; without this check, each resume while a
    // script is pending would run it again.
    if (!reply_) {
        // Every request sees the preview as rendered, not half loaded.
        if (previewLoading() && !expired)
            return false;
        takeDiskChanges();
        // The exchange empties atStart_ before the call, so it runs once even if this is reached
        // again from inside it.
        if (atStart_ && !queuesAnAnswer(line_))
            std::exchange(atStart_, nullptr)();
        reply_ = runRequest(context_, line_);
    }
    // The script's outcome replaces the reply that runRequest gave.
    if (auto& answer = context_.answer) {
        if (!answer->given && !expired)
            return false;
        reply_ = answerReply(*answer);
        answer.reset();
    }
    finishLine(*reply_);
    return true;
}

json AutomationServer::answerReply(const PagePreview::Answer& answer)
{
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
    // Settling comes before the events are taken, so that what the request set off late still
    // lands in its own reply.
    settle();
    json events = json::array();
    for (auto& event : fp::automation::takeEvents())
        events.push_back(std::move(event));
    reply["events"] = std::move(events);
    // Without indentation the reply stays on one line; invalid UTF-8 is replaced, where the
    // default handler would throw.
    channel_->writeLine(reply.dump(-1, ' ', false, json::error_handler_t::replace));
    if (quitting_) {
        channel_->stop();
        QCoreApplication::exit(0);
    }
}

void AutomationServer::endOfInput()
{
    // After a quit request or a closed window the exit is already under way.
    if (quitting_)
        return;
    quitting_ = true;
    shutdown();
    // No request is left to carry these events, so they are dropped.
    fp::automation::takeEvents();
    QCoreApplication::exit(0);
}

// What the folder list's file-system watcher has seen is waiting to be read: changes from
// outside before a request, the request's own writes after it.
void AutomationServer::takeDiskChanges()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void AutomationServer::settle()
{
    takeDiskChanges();
    // Handling a posted event can post another, hence several rounds. Deferred deletions are asked
    // for by type, since a plain sendPostedEvents may leave them for the event loop.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    window_.barView().flush();
    watcher_->scan();
}

void AutomationServer::quit()
{
    quitting_ = true;
    shutdown();
}

void AutomationServer::shutdown()
{
    // Quitting goes on whatever the answers; a save that failed is told.
    reportingFailures([this] { window_.closeAllPages(); });
    // Add-ins go after the pages, so they are still loaded while pages close; the pointer is null
    // when there is no loader.
    if (context_.addins)
        context_.addins->shutdown();
}

} // namespace fphost
