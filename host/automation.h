#pragma once
// The automation mode: one JSON request per line on the request input, one JSON reply per
// line on the protocol output, each written after the request ran to completion.
#include <nlohmann/json.hpp>

#include "host/page_preview.h"
#include "platform/events.h"

#include <QElapsedTimer>
#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace fphost {

class AddinLoader;
class FormWatcher;
class MainWindow;
class PageEditor;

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
    // be read) answers the add-in requests.
    void start(AddinLoader* loader);
    // Runs one request line; gives the reply (without the events).
    nlohmann::json run(const std::string& line);

private:
    // The reading thread's side: it never touches the server but through these.
    void readRequests();
    // Runs `task` on the GUI thread and waits until it ran; false once the reading is to stop.
    bool handOver(std::function<void()> task);
    void taskDone();
    void stopReading();

    void handleLine(const std::string& line);
    void endOfInput();
    // Goes on with the request in hand: runs it once the preview has loaded, and replies once
    // the preview has answered a script.
    void resumeLine();
    void finishLine(nlohmann::json reply);
    bool previewLoading() const;
    static nlohmann::json answerReply(const PagePreview::Answer& answer);
    void takeDiskChanges();
    void settle();
    void writeReply(const nlohmann::json& reply);
    void shutdown();

    MainWindow& window_;
    AddinLoader& loader() const;
    PageEditor& openPage() const;
    // The preview of the open page, rendered and loaded.
    PagePreview& renderedPreview() const;

    nlohmann::json hostRequest(const nlohmann::json&);
    nlohmann::json webOpen(const nlohmann::json&);
    nlohmann::json webNew(const nlohmann::json&);
    nlohmann::json webClose(const nlohmann::json&);
    nlohmann::json webFiles(const nlohmann::json&);
    nlohmann::json pageOpen(const nlohmann::json&);
    nlohmann::json pageClose(const nlohmann::json&);
    nlohmann::json pageView(const nlohmann::json&);
    nlohmann::json pageSelect(const nlohmann::json&);
    nlohmann::json pageText(const nlohmann::json&);
    nlohmann::json pageSelection(const nlohmann::json&);
    nlohmann::json pageSave(const nlohmann::json&);
    nlohmann::json previewEval(const nlohmann::json&);
    nlohmann::json previewClick(const nlohmann::json&);
    nlohmann::json windowFolders(const nlohmann::json&);
    nlohmann::json windowExpand(const nlohmann::json&);
    nlohmann::json windowActivate(const nlohmann::json&);
    nlohmann::json addins(const nlohmann::json&);
    nlohmann::json addinConnect(const nlohmann::json&);
    nlohmann::json addinDisconnect(const nlohmann::json&);
    nlohmann::json bars(const nlohmann::json&);
    nlohmann::json barsClick(const nlohmann::json&);
    nlohmann::json forms(const nlohmann::json&);
    nlohmann::json formGet(const nlohmann::json&);
    nlohmann::json formSet(const nlohmann::json&);
    nlohmann::json formClick(const nlohmann::json&);
    nlohmann::json formChoose(const nlohmann::json&);
    nlohmann::json formClose(const nlohmann::json&);
    nlohmann::json treeSelect(const nlohmann::json&);
    nlohmann::json formGeometry(const nlohmann::json&);
    nlohmann::json formKey(const nlohmann::json&);
    nlohmann::json windowMenus(const nlohmann::json&);
    nlohmann::json windowGeometry(const nlohmann::json&);
    nlohmann::json windowStatus(const nlohmann::json&);
    nlohmann::json fileDialogQueue(const nlohmann::json&);
    nlohmann::json msgboxQueue(const nlohmann::json&);
    nlohmann::json credentialsQueue(const nlohmann::json&);
    nlohmann::json screenshot(const nlohmann::json&);
    nlohmann::json settingsGet(const nlohmann::json&);
    nlohmann::json settingsSection(const nlohmann::json&);
    nlohmann::json settingsSet(const nlohmann::json&);
    nlohmann::json registryGet(const nlohmann::json&);
    nlohmann::json quit(const nlohmann::json&);

    AddinLoader* loader_ = nullptr;
    fp::Connection webNew_;
    FormWatcher* watcher_;
    int requestFd_;
    int replyFd_;
    bool quitting_ = false;

    std::mutex mutex_;
    std::condition_variable taskDone_;
    bool taskPending_ = false; // guarded by mutex_
    bool stopping_ = false;    // guarded by mutex_
    int stopPipe_[2] = {-1, -1};
    std::thread reader_;
    // The request in hand, while it waits.
    std::atomic<bool> waiting_ = false;
    std::string line_;
    std::optional<nlohmann::json> reply_;
    std::shared_ptr<const PagePreview::Answer> answer_;
    QElapsedTimer waitingSince_;
};

} // namespace fphost
