/*
 * Keeps a tree of rows in step with the active web by reading one folder at a time. fill() makes a
 * folder's rows when it is first expanded; later changes come through refreshFolder(), after a
 * notice from the disk watcher or, gathered in a queued batch, after writes by the host. These
 * ways end in sync(), which compares the rows with a fresh listing and touches the ones that
 * differ. Paths below the web's root, with "/" between names and "" for the root, tie rows, web
 * folders and watched directories together.
 */
#include "host/window/folder_list.h"

#include "platform/errors.h"
#include "platform/network_wait.h"

#include <QFileSystemWatcher>
#include <QFont>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <chrono>
#include <utility>

namespace fphost {

namespace {

// These roles are kept in column 0 of a row. A role that was not set reads as "" or false, so a
// note row has the same empty path as the root; isNote() and isFolder() tell them apart.
constexpr int kRelativePathRole = Qt::UserRole + 1;
constexpr int kIsFolderRole = Qt::UserRole + 2;
// A folder's row holds its own rows only once it was first expanded.
constexpr int kFilledRole = Qt::UserRole + 3;
// The last row of a folder whose listing the walk's bound cut: no entry of the web.
constexpr int kNoteRole = Qt::UserRole + 4;
constexpr const char* kMoreNotListed = "\u2026 more not listed";
constexpr std::chrono::milliseconds kReadAfterWaitPoll{50};

// An empty first part adds no slash: "" and "news" give "news", while "news" and "a.htm" give
// "news/a.htm".
std::string joined(const std::string& relative, const std::string& name)
{
    return relative.empty() ? name : relative + "/" + name;
}

// `sub` is set for folders and null otherwise; sync() goes down through it without looking the
// folder up again.
struct Entry {
    std::string name;
    bool folder;
    std::shared_ptr<fp::WebFolder> sub;
    bool note = false;
};

// The folder's entries in host order: subfolders first, then files, then the note that more
// were not listed.
std::vector<Entry> entriesOf(const fp::WebFolder& folder)
{
    std::vector<Entry> entries;
    const fp::FolderContents contents = folder.Contents();
    for (auto& sub : contents.folders)
        entries.push_back({sub->Name(), true, sub});
    for (auto& file : contents.files)
        entries.push_back({file->Name(), false, nullptr});
    if (contents.cut)
        entries.push_back({kMoreNotListed, false, nullptr, true});
    return entries;
}

// Kind, note flag and name must all agree. A file replaced by a folder of the same name thus gets
// a new row, since the old one's data would be wrong for it.
bool shows(const QTreeWidgetItem& row, const Entry& entry)
{
    return FolderList::isFolder(row) == entry.folder && FolderList::isNote(row) == entry.note &&
           row.text(0).toStdString() == entry.name;
}

} // namespace

FolderList::FolderList(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("FolderList"));
    setHeaderHidden(true);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { fill(*item); });
}

bool FolderList::isFilled(const QTreeWidgetItem& item)
{
    return item.data(0, kFilledRole).toBool();
}

void FolderList::fill(QTreeWidgetItem& item)
{
    if (!isFolder(item) || isFilled(item))
        return;
    const std::string path = pathOf(item);
    // Set before the listing is read, so a folder that failed to list is not tried again at its
    // next expanding. It counts as read, and refresh() and refreshFolder() will try it again.
    item.setData(0, kFilledRole, true);
    // Watched before it is read: a file made between the two steps still brings a notice, while in
    // the other order it could be missed.
    watch(path);
    try {
        if (auto folder = folderOf(path))
            sync(item, *folder, path, false);
    } catch (const fp::Error& e) {
        emit listingFailed(QString::fromUtf8(e.what()));
    }
}

std::string FolderList::pathOf(const QTreeWidgetItem& item)
{
    return item.data(0, kRelativePathRole).toString().toStdString();
}

bool FolderList::isFolder(const QTreeWidgetItem& item)
{
    return item.data(0, kIsFolderRole).toBool();
}

bool FolderList::isNote(const QTreeWidgetItem& item)
{
    return item.data(0, kNoteRole).toBool();
}

// Everything tied to the web shown before goes first: rows, watcher, write connection and the
// folders waiting to be read. A readWrittenFolders() still queued then finds no path of the old
// web.
void FolderList::showWeb(std::shared_ptr<HostWeb> web)
{
    clear();
    delete watcher_;
    watcher_ = nullptr;
    writes_.reset();
    written_.clear();
    web_ = std::move(web);
    diskRoot_.clear();
    if (!web_)
        return;
    writes_ = web_->writes().connect([this](const std::string& relative) { folderWritten(relative); });
    if (const auto folder = web_->localFolder()) {
        diskRoot_ = folder->string();
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderList::folderChangedOnDisk);
    }
    auto* root = new QTreeWidgetItem(this, {QString::fromStdString(web_->Url())});
    root->setData(0, kRelativePathRole, QString());
    root->setData(0, kIsFolderRole, true);
    root->setExpanded(true);
    // Expanding the root may already have read it through itemExpanded; fill() then returns at
    // once.
    fill(*root);
    markOpenPage(openPage_);
}

void FolderList::refresh()
{
    if (!web_)
        return;
    try {
        // One deep pass from the root goes down into the folders already read and passes by the
        // others. If a listing fails on the way, the folders done so far stay in line and the rest
        // keep their old rows.
        sync(*topLevelItem(0), *web_->RootFolder(), "", true);
    } catch (const fp::Error& e) {
        emit listingFailed(QString::fromUtf8(e.what()));
    }
}

void FolderList::refreshFolder(const std::string& relative)
{
    auto* item = itemOf(relative, false);
    if (!item || !isFilled(*item))
        return;
    try {
        if (auto folder = folderOf(relative))
            sync(*item, *folder, relative, false);
    } catch (const fp::Error& e) {
        emit listingFailed(QString::fromUtf8(e.what()));
    }
}

// Goes down one level at a time and compares whole paths: for "news/old/a.htm" it looks for
// "news", then "news/old", then the full path. "" gives the root row; a level without a match, or
// an empty list, gives nullptr.
QTreeWidgetItem* FolderList::itemOf(const std::string& relative, bool filling)
{
    QTreeWidgetItem* item = topLevelItem(0);
    std::size_t from = 0;
    while (item && from < relative.size()) {
        if (filling)
            fill(*item);
        const auto slash = relative.find('/', from);
        const std::string path = relative.substr(0, slash);
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < item->childCount() && !found; ++i)
            if (pathOf(*item->child(i)) == path)
                found = item->child(i);
        item = found;
        from = slash == std::string::npos ? relative.size() : slash + 1;
    }
    return item;
}

// Cuts out single names, where itemOf() compares growing paths: for "news/old" `from` is 0, then
// 5, giving "news" and "old". At the last name `slash` is npos, and npos - from is still long
// enough for substr to take the rest.
std::shared_ptr<fp::WebFolder> FolderList::folderOf(const std::string& relative) const
{
    auto folder = web_->RootFolder();
    std::size_t from = 0;
    while (folder && from < relative.size()) {
        const auto slash = relative.find('/', from);
        folder = folder->Folders()->Item(relative.substr(from, slash - from));
        from = slash == std::string::npos ? relative.size() : slash + 1;
    }
    return folder;
}

// Brings the item's children in line with the folder: rows that went away are taken out, new
// ones put in their place; the rows that stay are left as they are.
void FolderList::sync(QTreeWidgetItem& item, const fp::WebFolder& folder, const std::string& relative, bool deep)
{
    const auto entries = entriesOf(folder);
    // Backwards, because taking a row out moves the later ones up.
    for (int i = item.childCount() - 1; i >= 0; --i) {
        auto* child = item.child(i);
        const bool kept = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return shows(*child, e); });
        if (!kept) {
            // Must come before the row is deleted: its path, and those of the rows below it, tell
            // which directories to stop watching.
            unwatch(*child);
            delete item.takeChild(i);
        }
    }
    // The rows left stand in the listing's order, so a mismatch at i means that entry i has no row
    // yet. With rows a, b and entries 0, a, b, the new row goes in at 0 and the others match from
    // there on. This relies on listings keeping their order from one reading to the next.
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const auto& entry = entries[static_cast<std::size_t>(i)];
        const std::string path = joined(relative, entry.name);
        auto* child = item.child(i);
        if (!child || !shows(*child, entry)) {
            child = entry.note ? makeNote() : makeItem(entry.name, path, entry.folder);
            item.insertChild(i, child);
        }
        if (entry.folder && deep && isFilled(*child))
            sync(*child, *entry.sub, path, deep);
    }
}

QTreeWidgetItem* FolderList::makeItem(const std::string& name, const std::string& path, bool folder)
{
    auto* item = new QTreeWidgetItem({QString::fromStdString(name)});
    item->setData(0, kRelativePathRole, QString::fromStdString(path));
    item->setData(0, kIsFolderRole, folder);
    // An unread folder has no child rows, so without this policy it would show no arrow to expand
    // it by.
    if (folder)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // The page may have been marked before its folder was read; its row gets the mark here, when
    // it is made.
    if (!folder && path == openPage_)
        setOpenMark(item, true);
    return item;
}

QTreeWidgetItem* FolderList::makeNote()
{
    auto* item = new QTreeWidgetItem({QString::fromUtf8(kMoreNotListed)});
    item->setData(0, kNoteRole, true);
    item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    return item;
}

void FolderList::watch(const std::string& relative)
{
    if (watcher_)
        watcher_->addPath(QString::fromStdString(joined(diskRoot_, relative)));
}

void FolderList::unwatch(const QTreeWidgetItem& item)
{
    // fill() watches a folder as it marks it filled, so the walk can stop at rows that are not
    // filled. Files are never filled.
    if (!watcher_ || !isFilled(item))
        return;
    watcher_->removePath(QString::fromStdString(joined(diskRoot_, pathOf(item))));
    for (int i = 0; i < item.childCount(); ++i)
        unwatch(*item.child(i));
}

void FolderList::folderChangedOnDisk(const QString& path)
{
    // The root is watched as its path with a slash behind it, since joined() puts one before "". A
    // notice for "/web/" takes the second branch, where substr(5) leaves "". The slash in the
    // comparison keeps "/web2" from counting as a folder of "/web".
    const std::string changed = path.toStdString();
    if (changed == diskRoot_)
        refreshFolder("");
    else if (changed.rfind(diskRoot_ + "/", 0) == 0)
        refreshFolder(changed.substr(diskRoot_.size() + 1));
}

// A run of writes (a carry over many pages) reads each folder once, after the run.
void FolderList::folderWritten(const std::string& relative)
{
    // An empty set means that no reading is pending, so the test must come before the insert.
    // Further writes join the set, which drops repeats: a hundred pages written into "news" give
    // one reading of it. While a network wait puts the reading off, the set stays filled and no
    // second timer chain starts.
    if (written_.empty())
        QMetaObject::invokeMethod(this, &FolderList::readWrittenFolders, Qt::QueuedConnection);
    written_.insert(relative);
}

void FolderList::readWrittenFolders()
{
    // Inside the wait for another call (its progress dialog runs the window's events) the reading
    // would queue behind that call; it comes once the call is done.
    if (fp::waitingForNetwork()) {
        QTimer::singleShot(kReadAfterWaitPoll, this, &FolderList::readWrittenFolders);
        return;
    }
    // The set is emptied before the first folder is read, so a write that comes in meanwhile
    // queues a reading of its own and does not alter the set being walked.
    for (const auto& relative : std::exchange(written_, {}))
        refreshFolder(relative);
}

void FolderList::setExpanded(const std::string& relative, bool expanded)
{
    auto* item = itemOf(relative, true);
    if (!item || !isFolder(*item))
        throw fp::HostError("The folder list has no folder " + relative + ".");
    if (expanded)
        fill(*item);
    item->setExpanded(expanded);
}

bool FolderList::hasFile(const std::string& relative)
{
    auto* item = itemOf(relative, true);
    return item && !isFolder(*item) && !isNote(*item);
}

void FolderList::setOpenMark(QTreeWidgetItem* item, bool open)
{
    QFont font = item->font(0);
    font.setBold(open);
    item->setFont(0, font);
}

void FolderList::markOpenPage(const std::string& relative)
{
    // Neither lookup reads folders. A page whose folder is still unread is marked by makeItem()
    // later, from openPage_.
    if (auto* old = openPage_.empty() ? nullptr : itemOf(openPage_, false))
        setOpenMark(old, false);
    openPage_ = relative;
    if (auto* now = relative.empty() ? nullptr : itemOf(relative, false))
        setOpenMark(now, true);
}

std::vector<FolderList::Row> FolderList::rows() const
{
    std::vector<Row> rows;
    for (QTreeWidgetItemIterator it(const_cast<FolderList*>(this)); *it; ++it) {
        const auto path = pathOf(**it);
        const bool note = isNote(**it);
        // The root and note rows have the path "", which is also openPage_ while no page is open,
        // so both are ruled out before the paths are compared.
        rows.push_back({path, isFolder(**it), (*it)->isExpanded(), !isFolder(**it) && !note && path == openPage_, note});
    }
    return rows;
}

} // namespace fphost
