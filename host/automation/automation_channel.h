#pragma once
// The automation mode's channel: request lines read on a thread of its own, each handed to the
// GUI thread, reply lines written back, and a stop that ends the reading whatever it is doing.
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace fphost {

class AutomationChannel : public QObject {
    Q_OBJECT
public:
    // What is done with the input, each on the GUI thread.
    struct Receiver {
        // Takes a request line; true once it is answered, false while it waits.
        std::function<bool(const std::string& line)> line;
        // Goes on with the waiting request; true once it is answered.
        std::function<bool()> resume;
        // The input ended.
        std::function<void()> end;
    };

    // Requests are read from `requestFd`, replies written to `replyFd`.
    AutomationChannel(int requestFd, int replyFd, QObject* parent);
    // Stops the reading thread and waits for it, whatever it was doing.
    ~AutomationChannel() override;

    // Starts reading; the next line is read only once the last one was answered.
    void start(Receiver receiver);
    // Ends the reading: no task is handed over from now on.
    void stop();
    void writeLine(const std::string& line);

private:
    // The reading thread's side: it never touches the receiver but through these.
    void readRequests();
    // Runs `task` on the GUI thread and waits until it ran; false once the reading is to stop.
    bool handOver(std::function<void()> task);
    void taskDone();

    int requestFd_;
    int replyFd_;
    Receiver receiver_;

    std::mutex mutex_;
    std::condition_variable taskDone_;
    bool taskPending_ = false; // guarded by mutex_
    bool stopping_ = false;    // guarded by mutex_
    int stopPipe_[2] = {-1, -1};
    std::thread reader_;
    // The request in hand is waiting.
    std::atomic<bool> waiting_ = false;
};

} // namespace fphost
