#pragma once
// The automation mode: one JSON request per line on the request input, one JSON reply per
// line on the protocol output, each written after the request ran to completion. This is the
// request's life: it waits for the preview, runs the request, waits for the preview's answer,
// settles the event loop and replies with the events recorded meanwhile.
#include <nlohmann/json.hpp>

#include "host/automation/automation_handlers.h"
#include "platform/events.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace fphost {

class AddinLoader;
class AutomationChannel;
class FormWatcher;
class MainWindow;

class AutomationServer : public QObject {
    Q_OBJECT
public:
    // Requests are read from `requestFd`, replies written to `replyFd`. Records the new-web
    // event from now on, ahead of every add-in's own handling of it.
    AutomationServer(MainWindow& window, int requestFd, int replyFd);
    // Stops the reading thread and waits for it, whatever it was doing.
    ~AutomationServer() override;

    // Starts reading requests on a thread of its own; each runs on the GUI thread, the next
    // read only once the last one was answered. `loader` (nullptr when the add-ins could not
    // be read) answers the add-in requests. `atStart` runs before the first request that does
    // not queue an answer (msgbox.queue and the like), so that what it asks takes the answers
    // queued first.
    void start(AddinLoader* loader, std::function<void()> atStart = {});

private:
    // Each true once the request in hand was answered.
    bool handleLine(const std::string& line);
    // Goes on with the request in hand: runs it once the preview has loaded, and replies once
    // the preview has answered a script.
    bool resumeLine();
    void endOfInput();
    void finishLine(nlohmann::json reply);
    bool previewLoading() const;
    static nlohmann::json answerReply(const PagePreview::Answer& answer);
    void takeDiskChanges();
    void settle();
    void quit();
    void shutdown();

    MainWindow& window_;
    FormWatcher* watcher_;
    std::unique_ptr<AutomationChannel> channel_;
    RequestContext context_;
    fp::Connection webNew_;
    bool quitting_ = false;
    // The request in hand, while it waits.
    std::string line_;
    std::optional<nlohmann::json> reply_;
    QElapsedTimer waitingSince_;
    std::function<void()> atStart_;
};

} // namespace fphost
