/*
 * Builds a tree whose nodes can be found by key and show one icon normally and another while
 * selected. addNode resolves the parent and the icons, newNode creates the node and enters its key
 * in byKey_, and later selection changes swap icons by the keys kept in the node. The tree owns
 * the nodes, while byKey_ and lastSelected_ merely point to them, so nodes have to be removed
 * through clearNodes to keep these in step.
 */
#include "platform/ui/keyed_tree.h"

#include "platform/errors.h"

#include <QStringList>

namespace fp::ui {

void ImageList::add(const std::string& key, const QIcon& icon)
{
    // A key that is already there gets the new icon.
    icons_[key] = icon;
}

bool ImageList::contains(const std::string& key) const
{
    return icons_.count(key) != 0;
}

const QIcon& ImageList::icon(const std::string& key) const
{
    const auto found = icons_.find(key);
    if (found == icons_.end())
        throw Error("The image list has no picture with the key \"" + key + "\"");
    return found->second;
}

namespace {

// A node that keeps its key, icon keys and shown icon in itself rather than in the item's
// own list of data (which copies that list for every role set): a tree of a hundred
// thousand nodes is made and cleared with half the memory blocks.
class KeyedNode : public QTreeWidgetItem {
public:
    // Without a selected icon its key stays an invalid QVariant, which showIconFor takes as a sign
    // to keep the normal one.
    KeyedNode(QVariant key, const NodeIcon& icon, const NodeIcon* selectedIcon)
        : QTreeWidgetItem(UserType), key_(std::move(key)), iconKey_(icon.key),
          selectedIconKey_(selectedIcon ? QVariant(selectedIcon->key) : QVariant()), decoration_(icon.icon)
    {
    }

    QVariant data(int column, int role) const override
    {
        if (const QVariant* own = ownData(column, role))
            return *own;
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        // The cast is sound because this method is not const, so the node itself may be changed;
        // it lets reading and writing share one lookup.
        QVariant* own = const_cast<QVariant*>(ownData(column, role));
        if (!own) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        if (*own == value)
            return;
        *own = value;
        // The base class is bypassed for these roles, so the view has to be told here or it would
        // go on showing the old icon.
        emitDataChanged();
    }

private:
    const QVariant* ownData(int column, int role) const
    {
        // Null sends the caller to the base class, which keeps the text and the other roles.
        if (column != 0)
            return nullptr;
        switch (role) {
        case KeyRole: return &key_;
        case IconKeyRole: return &iconKey_;
        case SelectedIconKeyRole: return &selectedIconKey_;
        case Qt::DecorationRole: return &decoration_;
        default: return nullptr;
        }
    }

    QVariant key_;
    QVariant iconKey_;
    QVariant selectedIconKey_;
    QVariant decoration_;
};

} // namespace

KeyedTree::KeyedTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &KeyedTree::onSelectionChanged);
}

void KeyedTree::clearNodes()
{
    // Forgotten before the nodes are deleted: clear() can report a selection change, and
    // onSelectionChanged would then reach for the old node. With null here and nothing selected,
    // it returns at once.
    lastSelected_ = nullptr;
    byKey_.clear();
    clear();
}

QTreeWidgetItem* KeyedTree::addNode(const std::optional<std::string>& parentKey,
                                    const std::optional<std::string>& key, const std::string& text,
                                    const std::string& iconKey,
                                    const std::optional<std::string>& selectedIconKey)
{
    QTreeWidgetItem* parent = nullptr;
    if (parentKey) {
        parent = findByKey(*parentKey);
        if (!parent)
            throw Error("The tree has no node with the key \"" + *parentKey + "\"");
    }
    // Parent and icons are looked up before the node is made, so an unknown key throws while the
    // tree and byKey_ are still unchanged.
    const NodeIcon icon = resolveIcon(iconKey);
    const std::optional<NodeIcon> selectedIcon =
        selectedIconKey ? std::optional(resolveIcon(*selectedIconKey)) : std::nullopt;
    auto* item = newNode(key, QString::fromStdString(text), icon, selectedIcon ? &*selectedIcon : nullptr);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

NodeIcon KeyedTree::resolveIcon(const std::string& iconKey) const
{
    if (!images_ || !images_->contains(iconKey))
        throw Error("The image list has no picture with the key \"" + iconKey + "\"");
    return {QString::fromStdString(iconKey), images_->icon(iconKey)};
}

QTreeWidgetItem* KeyedTree::newNode(const std::optional<std::string>& key, const QString& text,
                                    const NodeIcon& icon, const NodeIcon* selectedIcon)
{
    auto* item = new KeyedNode(key ? QVariant(QString::fromStdString(*key)) : QVariant(), icon, selectedIcon);
    // On a duplicate key emplace() leaves the first node's entry alone, and the new node, which is
    // not in the tree yet, is deleted before the throw. A node without a key is not entered, so it
    // cannot be found or named as a parent by key.
    if (key && !byKey_.emplace(*key, item).second) {
        delete item;
        throw Error("The tree already has a node with the key \"" + *key + "\"");
    }
    item->setText(0, text);
    return item;
}


QTreeWidgetItem* KeyedTree::findByKey(const std::string& key) const
{
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : found->second;
}

QTreeWidgetItem* KeyedTree::selectedNode() const
{
    const auto items = selectedItems();
    return items.isEmpty() ? nullptr : items.front();
}

QString KeyedTree::fullPath(const QTreeWidgetItem* node) const
{
    QStringList parts;
    // Climbs from the node to the top and puts each text in front, so the root's comes first. A
    // null node gives an empty path.
    for (const QTreeWidgetItem* at = node; at; at = at->parent())
        parts.prepend(at->text(0));
    return parts.join(separator_);
}

QTreeWidgetItem* KeyedTree::findByFullPath(const QString& path) const
{
    // Walks down level by level so that a text holding the separator still matches.
    QList<QTreeWidgetItem*> level;
    for (int i = 0; i < topLevelItemCount(); ++i)
        level.append(topLevelItem(i));
    while (!level.isEmpty()) {
        QList<QTreeWidgetItem*> next;
        for (auto* item : level) {
            const QString itemPath = fullPath(item);
            if (itemPath == path)
                return item;
            // Descends just where the path can still match. With "/" as separator, "a/b/c" leads
            // below a top node "a" and also below one named "a/b", so both are tried. The first
            // match on the shallowest level wins.
            if (path.startsWith(itemPath + separator_))
                for (int i = 0; i < item->childCount(); ++i)
                    next.append(item->child(i));
        }
        level = next;
    }
    return nullptr;
}

void KeyedTree::showIconFor(QTreeWidgetItem* item, bool selected)
{
    const QVariant selectedKey = item->data(0, SelectedIconKeyRole);
    const QString key = selected && selectedKey.isValid() ? selectedKey.toString()
                                                          : item->data(0, IconKeyRole).toString();
    // Relies on images_ still holding the keys that were checked when the node was added; icon()
    // throws for one that is gone.
    item->setIcon(0, images_->icon(key.toStdString()));
}

void KeyedTree::onSelectionChanged()
{
    QTreeWidgetItem* selected = selectedNode();
    // The signal can come without a change of the first selected node, and the icons are then
    // right already.
    if (selected == lastSelected_)
        return;
    // The previous node gets its normal icon back before the new one is marked, so at most one
    // node shows its selected icon.
    if (lastSelected_)
        showIconFor(lastSelected_, false);
    if (selected)
        showIconFor(selected, true);
    lastSelected_ = selected;
}

} // namespace fp::ui
