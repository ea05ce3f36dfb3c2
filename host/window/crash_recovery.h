#pragma once
// Nothing typed is lost to a crash: the unsaved text of each of the window's open pages is kept
// in a recovery file a few seconds after a change at most, and dropped once the page is saved or its
// edits discarded. At start the pages a host that is gone left are offered, one question each:
// Yes opens the page with the edits as its unsaved text, No discards them.
#include "host/page/recovery_files.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>
#include <set>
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
    // Which page an editor holds, and the fingerprint of the text it was opened or saved with.
    struct Watched {
        std::string web;
        std::string path;
        unsigned generation = 0;
        std::string base;
        bool modified = false;
        bool changedSinceKept = false;
    };

    // Follows the tabs: a page opened, saved, closed, reloaded or given another path.
    void pagesChanged();
    void follow(PageEditor& editor);
    void edited(PageEditor* editor);
    void keepChanged();
    void keep(PageEditor& editor, Watched& watched);
    void drop(const Watched& watched);
    void offer(const OrphanPage& orphan);
    void recover(const OrphanPage& orphan);
    // What the question adds about the page as it is now: changed since, or unreadable.
    std::string pageNowNote(const KeptPage& page) const;

    MainWindow& window_;
    std::unique_ptr<RecoveryFiles> files_;
    QTimer keepTimer_;
    std::map<PageEditor*, Watched> watched_; // the editors that hold a page
    std::set<PageEditor*> followed_;         // every editor whose edits are followed
    bool keepFailureTold_ = false;
};

} // namespace fphost
