#pragma once
// The automation mode: one JSON request per line on standard input, one JSON reply per line
// on the protocol output, each written after the request ran to completion.
#include <nlohmann/json.hpp>

#include "platform/events.h"

#include <QObject>

#include <string>
#include <thread>

namespace fphost {

class AddinLoader;
class FormWatcher;
class MainWindow;

class AutomationServer : public QObject {
    Q_OBJECT
public:
    // `replyFd` is the descriptor replies are written to. Records the new-web event from
    // now on, ahead of every add-in's own handling of it.
    AutomationServer(MainWindow& window, int replyFd);
    ~AutomationServer() override;

    // Starts reading requests on a thread of its own; each runs on the GUI thread. `loader`
    // (nullptr when the add-ins could not be read) answers the add-in requests.
    void start(AddinLoader* loader);
    // Runs one request line; gives the reply (without the events).
    nlohmann::json run(const std::string& line);

private:
    void readRequests();
    void handleLine(const std::string& line);
    void settle();
    void writeReply(const nlohmann::json& reply);
    void shutdown();

    MainWindow& window_;
    AddinLoader& loader() const;

    AddinLoader* loader_ = nullptr;
    fp::Connection webNew_;
    FormWatcher* watcher_;
    int replyFd_;
    std::thread reader_;
    bool quitting_ = false;
};

} // namespace fphost
