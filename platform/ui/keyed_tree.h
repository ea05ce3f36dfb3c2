#pragma once
// A tree view with a keyed image list, in the manner of the classic tree and image-list
// controls: nodes carry a text, an optional key, an icon key and an optional selected-icon
// key; adding a node whose icon key is not in the list fails; full paths join node texts
// with the path separator.
#include <QIcon>
#include <QString>
#include <QTreeWidget>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace fp::ui {

// Keyed icons. Adding under a key that is there replaces the icon.
class ImageList {
public:
    void add(const std::string& key, const QIcon& icon);
    bool contains(const std::string& key) const;
    // Raises fp::Error for an unknown key.
    const QIcon& icon(const std::string& key) const;
    std::size_t size() const { return icons_.size(); }

private:
    std::map<std::string, QIcon> icons_;
};

// Item data roles under which a node keeps its properties (read by the automation too).
enum NodeRole : int {
    KeyRole = Qt::UserRole + 1,          // QString, or invalid when the node has no key
    IconKeyRole = Qt::UserRole + 2,      // QString
    SelectedIconKeyRole = Qt::UserRole + 3 // QString, or invalid
};

// An image-list key with its picture, looked up once for every node that shows it.
struct NodeIcon {
    QString key;
    QIcon icon;
};

class KeyedTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit KeyedTree(QWidget* parent = nullptr);

    void setImageList(const ImageList* images) { images_ = images; }
    void setPathSeparator(const QString& separator) { separator_ = separator; }
    QString pathSeparator() const { return separator_; }

    void clearNodes();
    // Adds a node at the top level (parentKey nullopt) or as the last child of the node with
    // that key. Raises fp::Error for an unknown parent key, a duplicate key or an icon key
    // not in the image list.
    QTreeWidgetItem* addNode(const std::optional<std::string>& parentKey,
                             const std::optional<std::string>& key, const std::string& text,
                             const std::string& iconKey,
                             const std::optional<std::string>& selectedIconKey = {});
    // The image list's picture under `iconKey`; raises fp::Error for a key not in the list.
    NodeIcon resolveIcon(const std::string& iconKey) const;
    // A node not yet in the tree, so that a whole folder's children can be built and then
    // added at once (QTreeWidgetItem::addChildren). Raises fp::Error for a duplicate key. The
    // caller owns the node until it is added.
    QTreeWidgetItem* newNode(const std::optional<std::string>& key, const QString& text,
                             const NodeIcon& icon, const NodeIcon* selectedIcon = nullptr);
    // nullptr when no node has that key.
    QTreeWidgetItem* findByKey(const std::string& key) const;
    QTreeWidgetItem* selectedNode() const;
    QString fullPath(const QTreeWidgetItem* node) const;
    // The node whose full path is `path`, or nullptr.
    QTreeWidgetItem* findByFullPath(const QString& path) const;

private:
    void showIconFor(QTreeWidgetItem* item, bool selected);
    void onSelectionChanged();

    const ImageList* images_ = nullptr;
    QString separator_ = QStringLiteral("\\");
    std::unordered_map<std::string, QTreeWidgetItem*> byKey_;
    QTreeWidgetItem* lastSelected_ = nullptr;
};

} // namespace fp::ui
