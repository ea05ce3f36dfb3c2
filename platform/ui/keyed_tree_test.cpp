/*
 * Exercises the tree and its image list through their public calls. The fixture wires one tree to
 * a small list of icons, and most tests fill it with the same little web, then reach nodes by key,
 * by child position or by full path. Pictures are compared by cache key, so a test can tell which
 * list entry a node is showing at the moment. Selection is driven by changing the current item,
 * which makes the tree swap icons before the next check runs.
 */
#include "platform/errors.h"
#include "platform/qt_test_app.h"
#include "platform/ui/keyed_tree.h"

#include <gtest/gtest.h>

#include <QPixmap>

namespace fp::ui {
namespace {

// Each call paints a fresh pixmap, so two icons made here have different cache keys even when the
// colour is the same.
QIcon coloured(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

class KeyedTreeTest : public ::testing::Test {
protected:
    KeyedTreeTest()
    {
        images.add("closed", coloured(Qt::yellow));
        images.add("open", coloured(Qt::green));
        images.add("file", coloured(Qt::white));
        tree.setImageList(&images);
    }
    // Builds: web \ images \ logo.gif, web \ index.htm
    void addWeb()
    {
        // Parents go in before their children, because addNode raises an error for a parent key it
        // does not know yet.
        tree.addNode(std::nullopt, "root", "web", "closed", "open");
        tree.addNode("root", "images", "images", "closed", "open");
        // This node has no key, so findByKey cannot reach it; the tests get it as the first child
        // of "images".
        tree.addNode("images", std::nullopt, "logo.gif", "file");
        tree.addNode("root", "index", "index.htm", "file");
    }
    // Copies of a QIcon share its cache key, so the two match when the item's icon was taken from
    // the list entry under `key`.
    bool shows(const QTreeWidgetItem* item, const std::string& key) const
    {
        return item->icon(0).cacheKey() == images.icon(key).cacheKey();
    }

    // Member order matters: Qt needs the application before a widget or pixmap is made, and the
    // list must outlive the tree, which keeps only a pointer to it.
    fp::testing::ApplicationRunning app;
    ImageList images;
    KeyedTree tree;
};

TEST_F(KeyedTreeTest, ImageListRefusesAnUnknownKeyAndReplacesAKnownOne)
{
    EXPECT_EQ(images.size(), 3u);
    EXPECT_TRUE(images.contains("open"));
    // Keys are compared exactly, so a different case is a different key.
    EXPECT_FALSE(images.contains("Open"));
    EXPECT_THROW(images.icon("missing"), fp::Error);
    const QIcon replacement = coloured(Qt::red);
    images.add("open", replacement);
    EXPECT_EQ(images.size(), 3u);
    EXPECT_EQ(images.icon("open").cacheKey(), replacement.cacheKey());
}

TEST_F(KeyedTreeTest, NodesKeepTheirPropertiesUnderTheirRoles)
{
    addWeb();
    // The trailing underscore keeps this node apart from the fixture's image list `images`.
    const QTreeWidgetItem* images_ = tree.findByKey("images");
    ASSERT_NE(images_, nullptr);
    EXPECT_EQ(images_->text(0), "images");
    EXPECT_EQ(images_->data(0, KeyRole).toString(), "images");
    EXPECT_EQ(images_->data(0, IconKeyRole).toString(), "closed");
    EXPECT_EQ(images_->data(0, SelectedIconKeyRole).toString(), "open");
    const QTreeWidgetItem* logo = images_->child(0);
    // A property that was not given leaves its role invalid, which readers can tell from an empty
    // string.
    EXPECT_FALSE(logo->data(0, KeyRole).isValid());
    EXPECT_FALSE(logo->data(0, SelectedIconKeyRole).isValid());
    EXPECT_TRUE(shows(logo, "file"));
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.findByKey("root")->childCount(), 2);
    // Children keep the order they were added in: "images" is child 0 and "index" child 1.
    EXPECT_EQ(tree.findByKey("root")->child(1), tree.findByKey("index"));
    EXPECT_EQ(tree.findByKey("nothing"), nullptr);
}

TEST_F(KeyedTreeTest, AddNodeRefusesWhatItCannotPlace)
{
    addWeb();
    const int before = tree.topLevelItemCount();
    EXPECT_THROW(tree.addNode(std::nullopt, "x", "x", "unknown icon"), fp::Error);
    EXPECT_THROW(tree.addNode(std::nullopt, "y", "y", "file", "unknown selected"), fp::Error);
    EXPECT_THROW(tree.addNode("no parent", "z", "z", "file"), fp::Error);
    // The key in use belongs to a nested node, yet it is refused at the top level too: keys are
    // unique across the whole tree, not per parent.
    EXPECT_THROW(tree.addNode(std::nullopt, "images", "again", "file"), fp::Error);
    EXPECT_EQ(tree.topLevelItemCount(), before);
    EXPECT_EQ(tree.findByKey("x"), nullptr);

    // No setImageList call here, so the list pointer is still null; that has to end in the same
    // error as an unknown icon.
    KeyedTree withoutImages;
    EXPECT_THROW(withoutImages.addNode(std::nullopt, "a", "a", "file"), fp::Error);
}

TEST_F(KeyedTreeTest, FullPathsJoinTextsWithTheSeparator)
{
    addWeb();
    const QTreeWidgetItem* logo = tree.findByKey("images")->child(0);
    EXPECT_EQ(tree.fullPath(logo), "web\\images\\logo.gif");
    EXPECT_EQ(tree.fullPath(tree.findByKey("root")), "web");
    // Paths are put together on each call, so a new separator changes the path of nodes added
    // earlier.
    tree.setPathSeparator("/");
    EXPECT_EQ(tree.fullPath(logo), "web/images/logo.gif");
    EXPECT_EQ(tree.findByFullPath("web/images/logo.gif"), logo);
    EXPECT_EQ(tree.findByFullPath("web/index.htm"), tree.findByKey("index"));
    EXPECT_EQ(tree.findByFullPath("web"), tree.findByKey("root"));
    EXPECT_EQ(tree.findByFullPath("web/images/missing.gif"), nullptr);
    // With "/" set, the backslash is an ordinary character, and no top-level node has the text
    // "web\images".
    EXPECT_EQ(tree.findByFullPath("web\\images"), nullptr);
    EXPECT_EQ(tree.findByFullPath(""), nullptr);
}

TEST_F(KeyedTreeTest, FindByFullPathFindsTextsThatHoldTheSeparator)
{
    tree.addNode(std::nullopt, "root", "web", "closed");
    tree.addNode("root", "odd", "a\\b", "closed");
    tree.addNode("odd", "leaf", "c", "file");
    // Cutting the path at each separator would look for a node "a" below "web" and miss this one;
    // the search has to match whole node texts.
    EXPECT_EQ(tree.findByFullPath("web\\a\\b\\c"), tree.findByKey("leaf"));
}

TEST_F(KeyedTreeTest, SelectedIconShowsWhileTheNodeIsSelected)
{
    addWeb();
    QTreeWidgetItem* root = tree.findByKey("root");
    QTreeWidgetItem* folder = tree.findByKey("images");
    QTreeWidgetItem* file = tree.findByKey("index");
    EXPECT_TRUE(shows(folder, "closed"));

    tree.setCurrentItem(folder);
    EXPECT_EQ(tree.selectedNode(), folder);
    EXPECT_TRUE(shows(folder, "open"));
    EXPECT_TRUE(shows(root, "closed"));

    tree.setCurrentItem(file); // no selected icon: keeps its own
    EXPECT_TRUE(shows(folder, "closed"));
    EXPECT_TRUE(shows(file, "file"));

    tree.setCurrentItem(root);
    EXPECT_TRUE(shows(root, "open"));
    // This drops the selection but leaves root as the current item, so selectedNode must go by
    // selection, not by the current item.
    tree.clearSelection();
    EXPECT_EQ(tree.selectedNode(), nullptr);
    EXPECT_TRUE(shows(root, "closed"));
}

TEST_F(KeyedTreeTest, ClearNodesForgetsKeys)
{
    addWeb();
    // Selecting first makes the tree remember a node that clearNodes then deletes; the selection
    // made after refilling would touch it if it were still remembered.
    tree.setCurrentItem(tree.findByKey("images"));
    tree.clearNodes();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(tree.findByKey("images"), nullptr);
    EXPECT_EQ(tree.selectedNode(), nullptr);
    tree.addNode(std::nullopt, "images", "images", "closed", "open"); // the key is free again
    tree.setCurrentItem(tree.findByKey("images"));
    EXPECT_TRUE(shows(tree.findByKey("images"), "open"));
}

} // namespace
} // namespace fp::ui
