#pragma once
// The web file picker: a tree of the open web's folders and files from which a snippet
// dialog's image field is filled, or through which a local image is copied into the web.
#include "addin_runtime/form_registry.h"
#include "platform/objectmodel.h"
#include "platform/ui/keyed_tree.h"

#include <string>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace tolvari {

class DetachedChildren;

class frmFolderList : public AddinForm {
    Q_OBJECT
public:
    // Builds the tree at once: the picker is loaded by the first browse button that shows it.
    frmFolderList();

    // Builds the tree from the open web; runs at load, on refresh, and when the picker is shown
    // while another web is open than the one the tree was built from.
    void Form_Load() override;

    void Command1_Click(); // Cancel
    void Command2_Click(); // OK
    void Command3_Click(); // import a local file
    void Command4_Click(); // refresh

    QLabel* Label1;
    QPushButton* Command4;
    QLabel* Label2;
    QPushButton* Command3;
    fp::ui::KeyedTree* TreeView1;
    QPushButton* Command2;
    QPushButton* Command1;
    fp::ui::ImageList ImageList1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct TreeBuild;
    // Fills in below `myNode`, which holds a node for each subfolder of `myFolder`, each
    // subfolder's content: its subfolders' nodes and its files, then their content in turn.
    void PrintFolder(const fp::FolderContents& myFolder, QTreeWidgetItem& myNode, TreeBuild& build);
    // The root folder's own files, for the root node.
    void PrintRootFiles(const fp::FolderContents& rootFolder, DetachedChildren& myNode, TreeBuild& build);
    // A node for each subfolder of `folder`, for the folder's node.
    void addSubfolderNodes(const fp::FolderContents& folder, DetachedChildren& myNode, TreeBuild& build);
    void buildControls();
    void loadImageList();
    void connectClicks();
    // Writes the value into the asking dialog's field; nothing when no dialog should get it.
    void answerCaller(const std::string& value);

    // The Url of the web the tree was last built from (an unreadable one too); "" for none open.
    std::string builtFrom_;
};

} // namespace tolvari
