#pragma once
// Nothing typed is lost to a crash: the unsaved text of the window's open page is kept in a
// recovery file a few seconds after a change at most, and dropped once the page is saved or its
// edits discarded. At start the pages a host that is gone left are offered, one question each:
// Yes opens the page with the edits as its unsaved text, No discards them.
#include "host/page/recovery_files.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

namespace fphost {

class MainWindow;
class PageEditor;

class CrashRecovery : public QObject {
    Q_OBJECT
public:
    // Keeps nothing, and says so in the status bar, when the recovery folder cannot be used.
    CrashRecovery(MainWindow& window, std::string folder = RecoveryFiles::defaultFolder());
    ~CrashRecovery() override;

    // Asks about each page that a host that is gone kept.
    void offerOrphans();

private:
    // Which page the editor holds, and the fingerprint of the text it was opened or saved with.
    struct Watched {
        std::string web;
        std::string path;
        std::string base;
    };

    void watch(PageEditor& editor);
    void pageStateChanged(PageEditor& editor);
    void keepSoon();
    void keepNow();
    void keep(PageEditor& editor);
    void offer(const OrphanPage& orphan);
    void recover(const OrphanPage& orphan);
    // What the question adds about the page as it is now: changed since, or unreadable.
    std::string pageNowNote(const KeptPage& page) const;

    MainWindow& window_;
    std::unique_ptr<RecoveryFiles> files_;
    QTimer keepTimer_;
    std::optional<Watched> watched_;
    bool keepFailureTold_ = false;
};

} // namespace fphost
