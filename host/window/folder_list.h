#pragma once
// The folder list of the main window: the active web's folders and files in host order, each
// folder read when it is first expanded. It follows changes instead of being rebuilt: one folder is read again when the host writes
// into it (host/webs/web_writes.h) or, for a web on disk, when a file-system watcher sees it change. Expanded folders, the
// selection and the scroll position stay as they are; the open page is marked. A folder whose
// listing the walk's bound cut (platform/objectmodel.h) ends with a note row that more were not
// listed.
#include "host/webs/host_web.h"

#include <QTreeWidget>

#include <memory>
#include <set>
#include <string>
#include <vector>

class QFileSystemWatcher;

namespace fphost {

class FolderList : public QTreeWidget {
    Q_OBJECT
public:
    struct Row {
        std::string path; // below the web's root; "" for the root
        bool folder;
        bool expanded;
        bool open; // the page open in the editor
        bool note; // the note that the folder holds more than is listed; `path` is empty
    };

    explicit FolderList(QWidget* parent = nullptr);

    // Shows the web (nullptr: none) with only its root expanded and read.
    void showWeb(std::shared_ptr<HostWeb> web);
    // Reads every folder that was read again, keeping what is expanded and selected.
    void refresh();
    // Reads one folder again ("" for the root); a folder not read yet is left for its expanding.
    void refreshFolder(const std::string& relative);
    // Expands or collapses the folder's row (reading the folders above it as needed); raises
    // fp::HostError when no folder row has that path.
    void setExpanded(const std::string& relative, bool expanded);
    // Whether a file row has that path, reading the folders above it as needed.
    bool hasFile(const std::string& relative);
    // Marks the page open in the editor ("" for none).
    void markOpenPage(const std::string& relative);

    // Every row in display order: the rows of each folder read so far, collapsed or not.
    std::vector<Row> rows() const;
    // The path of a row's item, and whether it is a folder.
    static std::string pathOf(const QTreeWidgetItem& item);
    static bool isFolder(const QTreeWidgetItem& item);
    // The note row of a folder whose listing was cut; it stands for no entry.
    static bool isNote(const QTreeWidgetItem& item);

signals:
    // Reading a folder failed; the list shows what it had.
    void listingFailed(const QString& message);

private:
    // The row of that path; `filling` reads the folders on the way that were not read yet.
    QTreeWidgetItem* itemOf(const std::string& relative, bool filling);
    static bool isFilled(const QTreeWidgetItem& item);
    void fill(QTreeWidgetItem& item);
    std::shared_ptr<fp::WebFolder> folderOf(const std::string& relative) const;
    void sync(QTreeWidgetItem& item, const fp::WebFolder& folder, const std::string& relative, bool deep);
    QTreeWidgetItem* makeItem(const std::string& name, const std::string& path, bool folder);
    static QTreeWidgetItem* makeNote();
    void watch(const std::string& relative);
    void unwatch(const QTreeWidgetItem& item);
    void folderChangedOnDisk(const QString& path);
    void folderWritten(const std::string& relative);
    void readWrittenFolders();
    void setOpenMark(QTreeWidgetItem* item, bool open);

    std::shared_ptr<HostWeb> web_;
    std::string diskRoot_; // the web's folder, "" for a web that is not on disk
    QFileSystemWatcher* watcher_ = nullptr;
    fp::Connection writes_;
    // The folders the host wrote into, read again once the writes of the moment are done.
    std::set<std::string> written_;
    std::string openPage_;
};

} // namespace fphost
