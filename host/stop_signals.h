#pragma once
// SIGTERM and SIGINT as a request to end the host, delivered on the GUI thread (through a
// pipe the signal handler writes to), so that the host ends as File > Exit ends it: asking
// about unsaved changes and disconnecting the add-ins, instead of at once.
#include <QObject>

class QSocketNotifier;

namespace fphost {

class StopSignals : public QObject {
    Q_OBJECT
public:
    // Takes over both signals until destroyed; one at a time in a process.
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    // One of the signals came (several coming at once are told once).
    void stopRequested();

private:
    void drain();

    QSocketNotifier* notifier_;
};

} // namespace fphost
