#include "picker/frmFolderList.h"

#include "addin_runtime/addin_state.h"
#include "addin_runtime/frmTemp.h"
#include "addin_runtime/messages.h"
#include "addin_runtime/widgets.h"
#include "picker/file_types.h"
#include "picker/picker_value.h"
#include "platform/errors.h"
#include "platform/install.h"
#include "platform/name_text.h"
#include "platform/services.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <optional>

namespace tolvari {

namespace {

constexpr const char* kFormName = "frmFolderList";
constexpr const char* kCaption = "Select File";
constexpr const char* kFolderListLabel = "Folder List:";
constexpr const char* kLocalPcLabel = "Local PC:";
constexpr const char* kOkCaption = "&OK";
constexpr const char* kCancelCaption = "&Cancel";
constexpr const char* kPathSeparator = "/";

constexpr const char* kIconFolder = "/icons/tree/";
constexpr const char* kIconSuffix = ".png";
constexpr const char* kRefreshPicture = "refresh";
constexpr const char* kImportPicture = "import";
constexpr const char* kRefreshTip = "Refresh the folder list";
constexpr const char* kImportTip = "Copy an image from this computer into the web";
constexpr int kIconSize = 16;
constexpr int kInitialWidth = 320;
constexpr int kInitialHeight = 380;

constexpr const char* kImportFilter =
    "All Files (*.*)|*.*|GIF Images (*.gif)|*.gif|JPG Images (*.jpg)|*.jpg|PNG Images (*.png)|*.png|";
constexpr const char* kCopyNotice =
    "This file needs to be copied to your site.\r\nIt will be stored in the 'images' folder.";
constexpr const char* kCopyTitle = "File Copy";

constexpr const char* kWebUnreadable = "The open web could not be read.";
constexpr const char* kCopyFailed = "The file could not be copied to your site.";
constexpr const char* kLineBreak = "\r\n";

constexpr std::int16_t kFalse = 0;
constexpr std::int16_t kTrue = -1;

void reportFailure(const char* what, const fp::Error& error)
{
    // No web open reaches the user as the system's own message.
    if (dynamic_cast<const NoWebOpenError*>(&error)) {
        ShowStop(kNoWebMessage, kErrorTitle);
        return;
    }
    ShowStop(std::string(what) + kLineBreak + error.what(), kAppTitle);
}

// The web's folder for imported files, made through the host when the web has none.
std::shared_ptr<fp::WebFolder> imagesFolder()
{
    auto folders = OpenWeb()->RootFolder()->Folders();
    for (const auto& folder : folders->Items())
        if (folder->Name() == kImagesFolder)
            return folder;
    return folders->Add(kImagesFolder);
}

const char kModuleAnchor = 0;

QString picturePath(std::string_view name)
{
    return QString::fromStdString(fp::moduleFolderOf(&kModuleAnchor) + kIconFolder +
                                  std::string(name) + kIconSuffix);
}

QPushButton* textButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = newButton(parent, name, caption);
    // Enter presses no button of the picker.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// A button that shows only a picture says what it does in its tooltip.
QPushButton* pictureButton(QWidget* parent, const char* name, std::string_view picture, const char* tip)
{
    auto* button = textButton(parent, name, "");
    button->setToolTip(qs(tip));
    button->setIcon(QIcon(picturePath(picture)));
    button->setIconSize(QSize(kIconSize, kIconSize));
    return button;
}

// The Url of the host's open web; "" when there is none (the build tells why).
std::string openWebUrl()
{
    try {
        return OpenWeb()->Url();
    } catch (const fp::Error&) {
        return {};
    }
}

bool isFileNode(const QTreeWidgetItem& node)
{
    const QString icon = node.data(0, fp::ui::IconKeyRole).toString();
    return icon != qs(kRootIcon) && icon != qs(kFolderIcon);
}

} // namespace

frmFolderList::frmFolderList() : AddinForm(kFormName)
{
    setWindowTitle(qs(kCaption));
    buildControls();
    loadImageList();
    connectClicks();
    Form_Load();
}

void frmFolderList::buildControls()
{
    Label1 = newLabel(this, "Label1", kFolderListLabel);
    Command4 = pictureButton(this, "Command4", kRefreshPicture, kRefreshTip);
    Label2 = newLabel(this, "Label2", kLocalPcLabel);
    Command3 = pictureButton(this, "Command3", kImportPicture, kImportTip);
    TreeView1 = named(new fp::ui::KeyedTree(this), "TreeView1");
    Command2 = textButton(this, "Command2", kOkCaption);
    Command1 = textButton(this, "Command1", kCancelCaption);

    TreeView1->setHeaderHidden(true);
    TreeView1->setPathSeparator(qs(kPathSeparator));
    TreeView1->setIconSize(QSize(kIconSize, kIconSize));

    auto* headings = new QHBoxLayout;
    headings->addWidget(Label1);
    headings->addWidget(Command4);
    headings->addStretch();
    headings->addWidget(Label2);
    headings->addWidget(Command3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(headings);
    layout->addWidget(TreeView1);
    layout->addLayout(buttons);
    resize(kInitialWidth, kInitialHeight);
}

void frmFolderList::loadImageList()
{
    for (const auto key : kTreeIconKeys)
        ImageList1.add(std::string(key), QIcon(picturePath(key)));
    TreeView1->setImageList(&ImageList1);
}

void frmFolderList::connectClicks()
{
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    // A double-click on a file answers as OK does; on a folder it only opens or closes it.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (isFileNode(*node))
            Command2_Click();
    });
}

// The children of one node while they are made, so that they join it in one step; deleted if
// the build fails first.
class DetachedChildren {
public:
    DetachedChildren() = default;
    DetachedChildren(const DetachedChildren&) = delete;
    DetachedChildren& operator=(const DetachedChildren&) = delete;
    ~DetachedChildren() { qDeleteAll(nodes_); }

    void add(QTreeWidgetItem* node) { nodes_.append(node); }
    void attachTo(QTreeWidgetItem* parent)
    {
        parent->addChildren(nodes_);
        nodes_.clear();
    }

private:
    QList<QTreeWidgetItem*> nodes_;
};

// The icons of one build, each looked up in the image list once.
struct frmFolderList::TreeBuild {
    explicit TreeBuild(const fp::ui::KeyedTree& tree)
        : tree(tree), folder(tree.resolveIcon(kFolderIcon)), openFolder(tree.resolveIcon(kOpenFolderIcon))
    {
    }

    const fp::ui::NodeIcon& fileIcon(const std::string& name)
    {
        const std::string key = myFileType(name);
        auto found = fileIcons.find(key);
        if (found == fileIcons.end())
            found = fileIcons.emplace(key, tree.resolveIcon(key)).first;
        return found->second;
    }

    const fp::ui::KeyedTree& tree;
    const fp::ui::NodeIcon folder;
    const fp::ui::NodeIcon openFolder;
    std::map<std::string, fp::ui::NodeIcon> fileIcons;
    // A folder's listing was cut by the walk's bound: the tree holds only part of the web.
    bool cut = false;
};

void frmFolderList::Form_Load()
{
    addinState().Picker.FromLocalFile = kFalse;
    TreeView1->clearNodes();
    builtFrom_.clear();
    try {
        const auto web = OpenWeb();
        builtFrom_ = web->Url();
        const auto root = web->RootFolder();
        const std::string rootUrl = root->Url();
        // The tree is built top-down away from the view, which takes it in one step at the
        // end: a node joins its parent before it has children of its own to be walked again.
        std::unique_ptr<QTreeWidgetItem> rootNode(TreeView1->newNode(
            rootUrl, QString::fromStdString(rootUrl), TreeView1->resolveIcon(kRootIcon)));
        // Each folder is read once: the root's reading gives its subfolders and its files.
        const auto rootFolder = root->Contents();
        TreeBuild build(*TreeView1);
        build.cut = rootFolder.cut;
        DetachedChildren children;
        addSubfolderNodes(rootFolder, children, build);
        PrintRootFiles(rootFolder, children, build);
        children.attachTo(rootNode.get());
        PrintFolder(rootFolder, *rootNode, build);
        QTreeWidgetItem* const top = rootNode.release();
        TreeView1->addTopLevelItem(top);
        top->setExpanded(true);
        // The part that was listed can still be picked from.
        if (build.cut)
            ShowStop(fp::kWebTooLarge, kAppTitle);
    } catch (const fp::Error& error) {
        // A half-built tree would offer folders that may not be there; show none.
        TreeView1->clearNodes();
        reportFailure(kWebUnreadable, error);
    }
}

void frmFolderList::addSubfolderNodes(const fp::FolderContents& folder, DetachedChildren& myNode, TreeBuild& build)
{
    for (const auto& subfolder : folder.folders)
        myNode.add(TreeView1->newNode(subfolder->Url(), fp::textFromBytes(subfolder->Name()), build.folder,
                                      &build.openFolder));
}

void frmFolderList::PrintFolder(const fp::FolderContents& myFolder, QTreeWidgetItem& myNode, TreeBuild& build)
{
    for (std::size_t i = 0; i < myFolder.folders.size(); ++i) {
        QTreeWidgetItem& node = *myNode.child(static_cast<int>(i));
        const auto contents = myFolder.folders[i]->Contents();
        build.cut = build.cut || contents.cut;
        DetachedChildren children;
        addSubfolderNodes(contents, children, build);
        for (const auto& file : contents.files) {
            const std::string name = file->Name();
            children.add(TreeView1->newNode(std::nullopt, fp::textFromBytes(name), build.fileIcon(name)));
        }
        children.attachTo(&node);
        PrintFolder(contents, node, build);
    }
}

void frmFolderList::PrintRootFiles(const fp::FolderContents& rootFolder, DetachedChildren& myNode, TreeBuild& build)
{
    for (const auto& file : rootFolder.files) {
        const std::string name = file->Name();
        myNode.add(TreeView1->newNode(file->Url(), fp::textFromBytes(name), build.fileIcon(name)));
    }
}

void frmFolderList::Command1_Click()
{
    hide();
}

void frmFolderList::Command2_Click()
{
    const auto& request = addinState().Picker;
    std::string value;
    try {
        const std::string webUrl = OpenWeb()->Url();
        if (request.FromLocalFile) {
            value = importedFileValue(TempForm().CD1.FileName);
        } else {
            const auto* node = TreeView1->selectedNode();
            if (!node)
                return; // nothing chosen yet: the author can still pick one
            value = treeSelectionValue(fp::bytesFromText(TreeView1->fullPath(node)), webUrl);
        }
    } catch (const fp::Error& error) {
        reportFailure(kWebUnreadable, error);
        hide();
        return;
    }
    answerCaller(value);
    hide();
}

void frmFolderList::answerCaller(const std::string& value)
{
    const auto& request = addinState().Picker;
    if (!isPickerCaller(request.CallerForm))
        return;
    // A dialog discarded since it asked has no field left to fill.
    AddinForm* caller = existingForm(request.CallerForm);
    if (!caller)
        return;
    if (const auto textBox = callerTextBox(request.CallerForm, request.CallerField))
        if (auto* field = caller->findChild<QLineEdit*>(QString::fromStdString(*textBox)))
            field->setText(fp::textFromBytes(value));
    caller->activateWindow();
}

void frmFolderList::Command3_Click()
{
    auto& fileDialog = TempForm().CD1;
    fileDialog.Filter = kImportFilter;
    if (!fileDialog.ShowOpen())
        return;
    fp::MsgBox(kCopyNotice, fp::MsgButtons::Ok, fp::MsgIcon::Exclamation, kCopyTitle);
    try {
        imagesFolder()->Files()->Add(fileDialog.FileName, true);
    } catch (const fp::Error& error) {
        reportFailure(kCopyFailed, error);
        return;
    }
    addinState().Picker.FromLocalFile = kTrue;
    Command2_Click();
}

void frmFolderList::Command4_Click()
{
    Form_Load();
}

void frmFolderList::showEvent(QShowEvent* event)
{
    // A tree of another web would offer that web's files as the open one's; the same web keeps
    // its tree, selection and expanded folders.
    if (builtFrom_ != openWebUrl())
        Form_Load();
    AddinForm::showEvent(event);
}

void frmFolderList::keyPressEvent(QKeyEvent* event)
{
    // Esc cancels, as the Cancel button does (hiding, not rejecting: the picker is not modal).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Command1_Click();
        return;
    }
    AddinForm::keyPressEvent(event);
}

TOLVARI_REGISTER_FORM(frmFolderList)

} // namespace tolvari
