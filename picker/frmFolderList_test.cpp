// The picker against a real web on disk, as the host opens it; message boxes and the file
// dialog are the platform's automation forms, which record and answer instead of showing.
#include "picker/frmFolderList.h"

#include "addin_runtime/addin_state.h"
#include "host/addins/application.h"
#include "host/webs/web_disk.h"
#include "picker/file_types.h"
#include "platform/automation.h"
#include "platform/errors.h"
#include "platform/name_text.h"
#include "platform/services.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tolvari {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Stands in for a snippet dialog: a form of that name with the image fields it owns.
class CallerForm : public AddinForm {
public:
    // Gives each field the object name under which the picker's answerCaller finds it, and the
    // text "typed". A field that still reads "typed" after a test step was not written by the
    // picker.
    CallerForm(const char* name, std::initializer_list<const char*> fields) : AddinForm(name)
    {
        for (const char* field : fields) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(field);
            edit->setText("typed");
        }
    }
};

// Runs before main, while globals are initialized. The && stops at a registration that fails,
// which leaves this false for SetUp to assert on; the lambdas create no widget until a form is
// asked for.
const bool callersRegistered =
    registerForm("frmViewCart", [] { return new CallerForm("frmViewCart", {"Text2", "Text3", "Text4"}); }) &&
    registerForm("frmAddToCart", [] { return new CallerForm("frmAddToCart", {"Text3"}); });

// Replaces the content of a file that already exists. The stream is a temporary, so it is closed,
// and the content written out, when its statement ends.
void touch(const fs::path& file, const std::string& content = "x")
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// Gives "" for a file that cannot be opened, so a comparison with expected non-empty content fails
// for a missing file as well.
std::string slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each test gets its own directory and host application, but the request in addinState() and the
// automation queues are reached through global functions. SetUp resets the request, and TearDown
// unloads the forms and empties the queues, so that no test sees what another left.
class PickerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(callersRegistered);
        // The process id and the test name keep test processes that run side by side out of each
        // other's directories.
        root_ = fs::temp_directory_path() / ("picker-test-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        web_ = root_ / "web";
        fs::create_directories(web_);
        app_ = std::make_shared<fphost::HostApplication>(fphost::kDefaultVersion, nullptr);
        // The host has to be set before the first browse(), because the picker's constructor
        // already builds its tree from the open web.
        setHostApplication(app_);
        fp::useAutomationServices();
        addinState().Picker = {};
    }

    void TearDown() override
    {
        unloadAllFormsNow();
        // Takes answers until none is given, so that one a test queued but did not use cannot
        // answer the next test's file dialog.
        while (fp::automation::takeFileDialogAnswer()) {
        }
        fp::automation::takeEvents();
        setHostApplication(nullptr);
        fs::remove_all(root_);
    }

    static void unloadAllFormsNow()
    {
        for (const char* name : {"frmFolderList", "frmViewCart", "frmAddToCart"})
            unloadForm(name);
        // The tests run no event loop of their own, so pending deferred deletions are delivered
        // here instead of waiting for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Makes a new web object over the same directory on each call, and that object becomes the
    // active one. The Url returned is both the root node's text and its key, so tests put it in
    // front of every full path they look up.
    std::string openWeb()
    {
        auto web = fphost::openDiskWeb(web_.string());
        app_->setActiveWeb(web);
        return web->Url();
    }

    // What a browse button does.
    frmFolderList& browse(const char* callerForm, const char* callerField)
    {
        // The asking dialog must exist by the time OK is pressed: answerCaller looks it up with
        // existingForm and writes nothing when there is none.
        form(callerForm).show();
        auto& request = addinState().Picker;
        // Showing the picker over an unchanged web does not run Form_Load, so this line is what
        // clears the -1 left by an earlier import. Without it, OK would write the imported file
        // again instead of the selection.
        request.FromLocalFile = 0;
        request.CallerForm = callerForm;
        request.CallerField = callerField;
        // The first call constructs the picker and so builds the tree; later calls return the same
        // object until it is unloaded. References from earlier browse() calls therefore stay
        // usable within a test.
        auto& picker = static_cast<frmFolderList&>(form("frmFolderList"));
        // Qt sends a show event only to a hidden widget, so the check for another web does not run
        // while the picker is already visible.
        picker.show();
        return picker;
    }

    // The name must be one of the form's own fields, because the result of findChild is used
    // without a null check.
    static QString field(const char* formName, const char* fieldName)
    {
        return form(formName).findChild<QLineEdit*>(fieldName)->text();
    }

    // The path is made of node texts joined by "/", starting with the root's Url. The assertion
    // leaves only this helper when no node matches: the failure is recorded and the test goes on
    // with its old selection.
    static void select(frmFolderList& picker, const QString& fullPath)
    {
        auto* node = picker.TreeView1->findByFullPath(fullPath);
        ASSERT_NE(node, nullptr) << fullPath.toStdString();
        picker.TreeView1->setCurrentItem(node);
    }

    // Empties the whole event record, including events of other types, which are dropped. A second
    // call therefore sees only what happened after the first.
    static std::vector<Json> events(const char* type)
    {
        std::vector<Json> found;
        for (auto& event : fp::automation::takeEvents())
            if (event["type"] == type)
                found.push_back(event);
        return found;
    }

    fs::path root_;
    fs::path web_;
    std::shared_ptr<fphost::HostApplication> app_;
};

// A tree item copied into plain values, so that a whole tree can be compared as a list. The key is
// empty for files below a subfolder, which PrintFolder makes without one, and the selected icon is
// set for folders only.
struct Node {
    std::string text;
    std::optional<std::string> key;
    std::string icon;
    std::optional<std::string> selectedIcon;
    bool expanded;
    int depth;
};

// Keeps a role that was never set (nullopt) apart from one that holds an empty string.
std::optional<std::string> role(const QTreeWidgetItem* item, int which)
{
    const QVariant value = item->data(0, which);
    return value.isValid() ? std::optional(value.toString().toStdString()) : std::nullopt;
}

// Lists an item before its children and siblings in tree order, so the position in the list
// together with the depth fixes the shape of the tree.
void flatten(const QTreeWidgetItem* item, int depth, std::vector<Node>& out)
{
    // The icon key is dereferenced without a check, so every node in the tree must carry one; the
    // two optional roles are stored as they come.
    out.push_back({item->text(0).toStdString(), role(item, fp::ui::KeyRole),
                   *role(item, fp::ui::IconKeyRole), role(item, fp::ui::SelectedIconKeyRole),
                   item->isExpanded(), depth});
    for (int i = 0; i < item->childCount(); ++i)
        flatten(item->child(i), depth + 1, out);
}

std::vector<Node> nodesOf(const frmFolderList& picker)
{
    std::vector<Node> nodes;
    for (int i = 0; i < picker.TreeView1->topLevelItemCount(); ++i)
        flatten(picker.TreeView1->topLevelItem(i), 0, nodes);
    return nodes;
}

void expectNodes(const std::vector<Node>& actual, const std::vector<Node>& expected)
{
    // Leaves the helper on a size mismatch, since the loop would otherwise index past the end of a
    // shorter actual list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i) + " " + expected[i].text);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].key, expected[i].key);
        EXPECT_EQ(actual[i].icon, expected[i].icon);
        EXPECT_EQ(actual[i].selectedIcon, expected[i].selectedIcon);
        EXPECT_EQ(actual[i].expanded, expected[i].expanded);
        EXPECT_EQ(actual[i].depth, expected[i].depth);
    }
}

TEST_F(PickerTest, TreeListsSubfoldersWithTheirContentBeforeTheFiles)
{
    touch(web_ / "a" / "b" / "c.htm");
    touch(web_ / "a" / "x.gif");
    touch(web_ / "index.htm");
    touch(web_ / "budget.xls");
    const std::string w = openWeb();
    auto& picker = browse("frmViewCart", "Text2");
    // Node b and its file come before x.gif because PrintFolder adds subfolders ahead of files.
    // The root's own files carry their Url as key, while c.htm and x.gif have none.
    expectNodes(nodesOf(picker), {
        {w, w, "root", std::nullopt, true, 0},
        {"a", w + "/a", "folder", "ofolder", false, 1},
        {"b", w + "/a/b", "folder", "ofolder", false, 2},
        {"c.htm", std::nullopt, "html", std::nullopt, false, 3},
        {"x.gif", std::nullopt, "graphic", std::nullopt, false, 2},
        {"budget.xls", w + "/budget.xls", "excel", std::nullopt, false, 1},
        {"index.htm", w + "/index.htm", "html", std::nullopt, false, 1},
    });
    EXPECT_EQ(picker.windowTitle(), "Select File");
}

TEST_F(PickerTest, EmptyWebGivesTheExpandedRootAlone)
{
    const std::string w = openWeb();
    expectNodes(nodesOf(browse("frmViewCart", "Text2")), {{w, w, "root", std::nullopt, true, 0}});
}

TEST_F(PickerTest, AWebTooLargeToListWholeIsToldOverThePartListed)
{
    // The walk lists the root and as many folders again as it may; the one after is cut.
    for (std::size_t number = 0; number <= fp::kMaxWalkFolders; ++number)
        fs::create_directory(web_ / ("d" + std::to_string(100000 + number)));
    touch(web_ / "index.htm");
    const std::string w = openWeb();
    auto& picker = browse("frmViewCart", "Text2");
    const auto boxes = events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["text"], fp::kWebTooLarge);
    const auto nodes = nodesOf(picker);
    // The loop above makes one folder more than the bound, and each has a node because the root's
    // own listing is whole. With a bound of 10 that is 11 folders, plus the root and index.htm, 13
    // nodes in all.
    ASSERT_EQ(nodes.size(), fp::kMaxWalkFolders + 3);
    EXPECT_EQ(nodes.back().text, "index.htm");
}

TEST_F(PickerTest, ImageListHoldsEveryKeyAndTheTreeRefusesOthers)
{
    const std::string w = openWeb();
    auto& picker = browse("frmViewCart", "Text2");
    EXPECT_EQ(picker.ImageList1.size(), kTreeIconKeys.size());
    for (const auto key : kTreeIconKeys)
        EXPECT_TRUE(picker.ImageList1.contains(std::string(key))) << key;
    // The root's key is given as the parent, so the unknown icon key is the cause of the refusal.
    // The child count below shows that the refused node was not left in the tree.
    EXPECT_THROW(picker.TreeView1->addNode(w, std::nullopt, "a.xyz", "nosuch"), fp::Error);
    EXPECT_EQ(picker.TreeView1->topLevelItem(0)->childCount(), 0);
}

TEST_F(PickerTest, TheSameWebKeepsItsTreeUntilRefresh)
{
    touch(web_ / "a" / "b.htm");
    touch(web_ / "index.htm");
    const std::string w = openWeb();
    auto& picker = browse("frmViewCart", "Text2");
    picker.TreeView1->findByFullPath(QString::fromStdString(w + "/a"))->setExpanded(true);
    select(picker, QString::fromStdString(w + "/index.htm"));
    picker.Command1_Click();
    touch(web_ / "images" / "new.gif");
    // Opened again, the web is still the one the tree was built from.
    openWeb();

    browse("frmViewCart", "Text2");
    // The root, a, b.htm and index.htm: the images folder made on disk since the build is not
    // listed. The new web object does not matter, because showEvent compares Urls and not objects.
    EXPECT_EQ(nodesOf(picker).size(), 4u);
    EXPECT_TRUE(picker.TreeView1->findByFullPath(QString::fromStdString(w + "/a"))->isExpanded());
    EXPECT_EQ(picker.TreeView1->fullPath(picker.TreeView1->selectedNode()).toStdString(), w + "/index.htm");

    // The state an import leaves behind; a refresh goes through Form_Load, which must set it back
    // to 0.
    addinState().Picker.FromLocalFile = -1;
    picker.Command4->click();
    EXPECT_EQ(addinState().Picker.FromLocalFile, 0);
    EXPECT_NE(picker.TreeView1->findByFullPath(QString::fromStdString(w + "/images")), nullptr);
    EXPECT_TRUE(picker.isVisible());
}

TEST_F(PickerTest, AnotherWebOpenedSinceIsListedWhenThePickerShowsAgain)
{
    touch(web_ / "index.htm");
    const std::string w = openWeb();
    auto& picker = browse("frmViewCart", "Text2");
    select(picker, QString::fromStdString(w + "/index.htm"));
    picker.Command1_Click();
    touch(root_ / "other" / "images" / "logo.gif");
    app_->setActiveWeb(fphost::openDiskWeb((root_ / "other").string()));
    const std::string other = fphost::diskWebUrl(root_ / "other");

    browse("frmViewCart", "Text2");
    expectNodes(nodesOf(picker), {
        {other, other, "root", std::nullopt, true, 0},
        {"images", other + "/images", "folder", "ofolder", false, 1},
        {"logo.gif", std::nullopt, "graphic", std::nullopt, false, 2},
    });
    EXPECT_EQ(picker.TreeView1->selectedNode(), nullptr);
    select(picker, QString::fromStdString(other + "/images/logo.gif"));
    picker.Command2_Click();
    EXPECT_EQ(field("frmViewCart", "Text2"), "images/logo.gif");

    // With no web open the tree of the last one is not offered either.
    app_->setActiveWeb(nullptr);
    // Drops the events recorded so far, so that the count below covers this showing alone.
    fp::automation::takeEvents();
    browse("frmViewCart", "Text2");
    EXPECT_EQ(picker.TreeView1->topLevelItemCount(), 0);
    // One message and not two: openWebUrl swallows its own error and returns "", which differs
    // from the other web's Url, and only the rebuild that follows reports the failure.
    EXPECT_EQ(events("msgbox").size(), 1u);
}

TEST_F(PickerTest, OkWritesThePathBelowTheRootAndHides)
{
    touch(web_ / "images" / "logo.gif");
    touch(web_ / "images" / "my logo.gif");
    touch(web_ / "products" / "shoes" / "red.jpg");
    touch(web_ / "index.htm");
    const QString w = QString::fromStdString(openWeb());
    // Selecting the root yields the whole Url, as there is no path below it to write. Each value
    // differs from the one before, so text left in Text4 by the previous case cannot pass for a
    // new answer.
    const struct {
        QString node;
        QString value;
    } cases[] = {
        {w + "/images/logo.gif", "images/logo.gif"},
        {w + "/images/my logo.gif", "images/my logo.gif"},
        {w + "/products/shoes/red.jpg", "products/shoes/red.jpg"},
        {w + "/images", "images"},
        {w + "/index.htm", "index.htm"},
        {w, w},
    };
    for (const auto& c : cases) {
        auto& picker = browse("frmViewCart", "Text4");
        select(picker, c.node);
        picker.Command2->click();
        EXPECT_EQ(field("frmViewCart", "Text4"), c.value);
        EXPECT_EQ(field("frmViewCart", "Text2"), "typed");
        EXPECT_EQ(field("frmViewCart", "Text3"), "typed");
        EXPECT_FALSE(picker.isVisible()) << c.node.toStdString();
    }
}

TEST_F(PickerTest, DoubleClickOnAFileAnswersAsOkOnAFolderOnlyOpensIt)
{
    touch(web_ / "images" / "logo.gif");
    touch(web_ / "index.htm");
    const QString w = QString::fromStdString(openWeb());
    // The two folder cases must stay first: they expect "typed" in the field, and the first file
    // case overwrites it.
    const struct {
        QString node;
        bool answers;
    } cases[] = {{w + "/images", false}, {w, false}, {w + "/index.htm", true}, {w + "/images/logo.gif", true}};
    for (const auto& c : cases) {
        auto& picker = browse("frmViewCart", "Text3");
        select(picker, c.node);
        auto* node = picker.TreeView1->findByFullPath(c.node);
        // Emits the signal directly, so only the picker's own handler is tested and not the tree's
        // opening and closing of folders.
        emit picker.TreeView1->itemDoubleClicked(node, 0);
        // Skips the Url and the slash after it: a node path of w + "/index.htm" leaves
        // "index.htm".
        const QString expected = c.answers ? c.node.mid(w.size() + 1) : QString("typed");
        EXPECT_EQ(field("frmViewCart", "Text3"), expected) << c.node.toStdString();
        EXPECT_EQ(picker.isVisible(), !c.answers) << c.node.toStdString();
    }
}

TEST_F(PickerTest, PictureButtonsSayWhatTheyDo)
{
    openWeb();
    auto& picker = browse("frmViewCart", "Text2");
    for (auto* button : {picker.Command3, picker.Command4}) {
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
    }
}

TEST_F(PickerTest, OkAnswersTheLatestRequestOnly)
{
    touch(web_ / "images" / "logo.gif");
    const QString w = QString::fromStdString(openWeb());
    browse("frmViewCart", "Text3");
    // Same picker and same dialog as in the line before, but the new request replaces CallerField,
    // so Text3 has lost its claim to the answer.
    auto& picker = browse("frmViewCart", "Text4");
    select(picker, w + "/images/logo.gif");
    picker.Command2_Click();
    EXPECT_EQ(field("frmViewCart", "Text3"), "typed");
    EXPECT_EQ(field("frmViewCart", "Text4"), "images/logo.gif");
}

TEST_F(PickerTest, FieldNamedByNoRowGetsNothingButThePickerHides)
{
    touch(web_ / "images" / "logo.gif");
    const QString w = QString::fromStdString(openWeb());
    auto& picker = browse("frmViewCart", "Text5");
    select(picker, w + "/images/logo.gif");
    picker.Command2_Click();
    for (const char* name : {"Text2", "Text3", "Text4"})
        EXPECT_EQ(field("frmViewCart", name), "typed") << name;
    EXPECT_FALSE(picker.isVisible());

    // For this dialog the field name in the request does not decide: even an unknown one leads to
    // Text3.
    auto& again = browse("frmAddToCart", "whatever");
    select(again, w + "/images/logo.gif");
    again.Command2_Click();
    EXPECT_EQ(field("frmAddToCart", "Text3"), "images/logo.gif");
}

TEST_F(PickerTest, OkWithoutSelectionChangesNothingAndStaysOpen)
{
    touch(web_ / "index.htm");
    openWeb();
    auto& picker = browse("frmViewCart", "Text2");
    picker.TreeView1->clearSelection();
    // With no node selected the handler returns before both answerCaller and hide, so the author
    // can still choose a file.
    picker.Command2_Click();
    EXPECT_EQ(field("frmViewCart", "Text2"), "typed");
    EXPECT_TRUE(picker.isVisible());
    EXPECT_TRUE(events("msgbox").empty());
}

TEST_F(PickerTest, OkForADialogDiscardedMeanwhileOnlyHides)
{
    touch(web_ / "index.htm");
    const QString w = QString::fromStdString(openWeb());
    auto& picker = browse("frmViewCart", "Text2");
    unloadForm("frmViewCart");
    // Without this the dialog could still be waiting for its deferred deletion when OK looks for
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    select(picker, w + "/index.htm");
    picker.Command2_Click();
    EXPECT_FALSE(picker.isVisible());
    // Answering must not load the dialog anew. The field() helper would not do for this check,
    // because it goes through form(), which creates a form that does not exist.
    EXPECT_EQ(existingForm("frmViewCart"), nullptr);
}

TEST_F(PickerTest, CancelHidesAndLeavesFieldAndRequest)
{
    touch(web_ / "index.htm");
    const QString w = QString::fromStdString(openWeb());
    auto& picker = browse("frmViewCart", "Text3");
    select(picker, w + "/index.htm");
    picker.Command1->click();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(field("frmViewCart", "Text3"), "typed");
    // Cancel only hides the picker, so the request stays as it was until the next browse button
    // overwrites it.
    EXPECT_EQ(addinState().Picker.CallerField, "Text3");
}

TEST_F(PickerTest, EnterActsNotAndEscapeCancels)
{
    touch(web_ / "index.htm");
    const QString w = QString::fromStdString(openWeb());
    auto& picker = browse("frmViewCart", "Text2");
    select(picker, w + "/index.htm");
    for (auto* button : {picker.Command1, picker.Command2, picker.Command3, picker.Command4}) {
        // Qt dialogs let Enter press a default or auto-default button, so both flags have to be
        // off on every button.
        EXPECT_FALSE(button->autoDefault());
        EXPECT_FALSE(button->isDefault());
    }
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&picker, static_cast<Qt::Key>(key));
        EXPECT_TRUE(picker.isVisible()) << key;
    }
    // Sent to the tree and not to the picker: the tree leaves Esc unhandled, and the key reaches
    // the picker's keyPressEvent as its parent.
    QTest::keyClick(picker.TreeView1, Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(field("frmViewCart", "Text2"), "typed");
}

TEST_F(PickerTest, ImportCopiesIntoImagesWritesItsValueAndHides)
{
    // A file of the same name but other content is already there, so the check for "new picture"
    // below proves that the import overwrites.
    touch(web_ / "images" / "logo.gif", "old");
    touch(root_ / "pics" / "logo.gif", "new picture");
    const QString w = QString::fromStdString(openWeb());
    auto& picker = browse("frmViewCart", "Text2");
    fp::automation::takeEvents();
    // The answer must be queued before the click, because the handler asks for the file and
    // finishes the import before click() returns.
    fp::automation::queueFileDialogAnswer((root_ / "pics" / "logo.gif").string());
    picker.Command3->click();

    const auto recorded = fp::automation::takeEvents();
    // The order matters too: the copy notice comes after the file dialog, so it appears only once
    // a file has been chosen.
    ASSERT_EQ(recorded.size(), 2u) << Json(recorded).dump();
    EXPECT_EQ(recorded[0]["type"], "filedialog");
    EXPECT_EQ(recorded[0]["filter"],
              "All Files (*.*)|*.*|GIF Images (*.gif)|*.gif|JPG Images (*.jpg)|*.jpg|PNG Images (*.png)|*.png|");
    EXPECT_EQ(recorded[1]["type"], "msgbox");
    EXPECT_EQ(recorded[1]["text"],
              "This file needs to be copied to your site.\r\nIt will be stored in the 'images' folder.");
    EXPECT_EQ(recorded[1]["title"], "File Copy");
    EXPECT_EQ(recorded[1]["icon"], "exclamation");
    EXPECT_EQ(recorded[1]["buttons"], "ok");

    EXPECT_EQ(slurp(web_ / "images" / "logo.gif"), "new picture");
    EXPECT_EQ(field("frmViewCart", "Text2"), "images/logo.gif");
    // The flag outlives the answer; the next browse button or a rebuild of the tree clears it.
    EXPECT_EQ(addinState().Picker.FromLocalFile, -1);
    EXPECT_FALSE(picker.isVisible());
}

TEST_F(PickerTest, ImportIntoAWebWithoutImagesMakesTheFolder)
{
    touch(root_ / "pics" / "photo.png", "png");
    const QString w = QString::fromStdString(openWeb());
    auto& picker = browse("frmAddToCart", "");
    fp::automation::queueFileDialogAnswer((root_ / "pics" / "photo.png").string());
    picker.Command3_Click();
    EXPECT_EQ(slurp(web_ / "images" / "photo.png"), "png");
    EXPECT_EQ(field("frmAddToCart", "Text3"), "images/photo.png");
    EXPECT_EQ(picker.TreeView1->findByFullPath(w + "/images"), nullptr)
        << "the tree shows an import only after a refresh";
    // Refreshing works on the hidden picker as well, since it rebuilds the tree without looking at
    // visibility.
    picker.Command4_Click();
    EXPECT_NE(picker.TreeView1->findByFullPath(w + "/images/photo.png"), nullptr);
}

TEST_F(PickerTest, CancelledFileDialogChangesNothing)
{
    touch(root_ / "pics" / "a.gif");
    openWeb();
    auto& picker = browse("frmViewCart", "Text2");
    // A first import succeeds, so the flag is -1 and a file name has been chosen. The browse for
    // Text3 resets the flag, and the cancelled dialog after it must not bring the earlier file
    // back.
    fp::automation::queueFileDialogAnswer((root_ / "pics" / "a.gif").string());
    picker.Command3_Click();
    browse("frmViewCart", "Text3");
    fp::automation::takeEvents();
    // An answer of nullopt stands for the author pressing Cancel in the file dialog.
    fp::automation::queueFileDialogAnswer(std::nullopt);
    picker.Command3_Click();
    EXPECT_TRUE(events("msgbox").empty());
    EXPECT_EQ(field("frmViewCart", "Text3"), "typed");
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(addinState().Picker.FromLocalFile, 0);
}

TEST_F(PickerTest, FailedCopyTellsTheAuthorAndWritesNothing)
{
    openWeb();
    auto& picker = browse("frmViewCart", "Text2");
    fp::automation::takeEvents();
    // This file is never created, so the failure comes from the copy, after the notice has been
    // shown. That makes two boxes, of which the second is the error.
    fp::automation::queueFileDialogAnswer((root_ / "missing.gif").string());
    picker.Command3_Click();
    const auto boxes = events("msgbox");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1]["icon"], "critical");
    EXPECT_EQ(boxes[1]["title"], "TolvariFP");
    // rfind with position 0 tests for a prefix only; the error's own text follows the line break
    // and is not checked.
    EXPECT_EQ(boxes[1]["text"].get<std::string>().rfind("The file could not be copied to your site.\r\n", 0), 0u)
        << boxes[1]["text"];
    EXPECT_EQ(field("frmViewCart", "Text2"), "typed");
    EXPECT_TRUE(picker.isVisible());
    // The flag is set after the copy has succeeded, so a later OK still answers from the tree and
    // not with the file that failed.
    EXPECT_EQ(addinState().Picker.FromLocalFile, 0);
}

TEST_F(PickerTest, WebGoneBeforeTheBuildGivesAMessageAndAnEmptyTree)
{
    openWeb();
    fs::remove_all(web_);
    auto& picker = browse("frmViewCart", "Text2");
    EXPECT_EQ(picker.TreeView1->topLevelItemCount(), 0);
    const auto boxes = events("msgbox");
    // The constructor's build fails and reports once. The show event that follows finds the Url it
    // compares unchanged, so it does not build and report again.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["icon"], "critical");
}

TEST_F(PickerTest, OkHidesThePickerAlsoWhenTheWebCannotBeRead)
{
    touch(web_ / "index.htm");
    const QString w = QString::fromStdString(openWeb());
    auto& picker = browse("frmViewCart", "Text2");
    select(picker, w + "/index.htm");
    // The tree still shows the old web and its selection, but OK asks for the open web first and
    // fails there, before any value is made.
    app_->setActiveWeb(nullptr);
    fp::automation::takeEvents();
    picker.Command2_Click();
    EXPECT_EQ(events("msgbox").size(), 1u);
    EXPECT_EQ(field("frmViewCart", "Text2"), "typed");
    EXPECT_FALSE(picker.isVisible());
}

// Names are bytes: one that is not UTF-8, or holds a line break, is shown, written into the
// field and read back from it as exactly the bytes that name the file.
TEST_F(PickerTest, NamesThatAreNotTextStillNameTheirFile)
{
    // A hex escape takes in every hex digit that follows it, so a new name needs a character such
    // as "." or "t", or another escape, right after each one.
    const std::string names[] = {"caf\xe9.gif", "\xff\xfe\x80.png", "two\nlines.gif"};
    for (const auto& name : names)
        touch(web_ / "images" / name);
    const std::string w = openWeb();
    for (const auto& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        auto& picker = browse("frmViewCart", "Text3");
        select(picker, fp::textFromBytes(w + "/images/" + name));
        picker.Command2_Click();
        // Reverses the textFromBytes conversion with which the picker filled the field; the text
        // itself need not equal the bytes of the name.
        const std::string value = fp::bytesFromText(field("frmViewCart", "Text3"));
        EXPECT_EQ(value, "images/" + name);
        EXPECT_TRUE(fs::is_regular_file(web_ / value));
    }

    // An import does not take its value from the tree, so the same rule is checked on that path
    // separately, and then in the tree after a refresh.
    const std::string local = "\xe9t\xe9.gif";
    touch(root_ / "pics" / local, "picture");
    auto& picker = browse("frmViewCart", "Text4");
    fp::automation::queueFileDialogAnswer((root_ / "pics" / local).string());
    picker.Command3_Click();
    const std::string value = fp::bytesFromText(field("frmViewCart", "Text4"));
    EXPECT_EQ(value, "images/" + local);
    EXPECT_EQ(slurp(web_ / value), "picture");
    picker.Command4_Click();
    EXPECT_NE(picker.TreeView1->findByFullPath(fp::textFromBytes(w + "/images/" + local)), nullptr);
}

TEST_F(PickerTest, RefreshWithNoWebOpenGivesTheNoWebMessage)
{
    touch(web_ / "index.htm");
    openWeb();
    auto& picker = browse("frmViewCart", "Text2");
    app_->setActiveWeb(nullptr);
    fp::automation::takeEvents();
    picker.Command4_Click();
    const auto boxes = events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["text"], "It appears that you do not have a web site open.\r\n"
                                "Please open a web before using any of the Tolvari features.");
    EXPECT_EQ(boxes[0]["title"], "Error");
    // Form_Load clears the nodes before it asks for the web, so the old tree is gone although the
    // rebuild failed. Unlike OK, a failed refresh leaves the picker open.
    EXPECT_EQ(picker.TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(picker.isVisible());
}

} // namespace
} // namespace tolvari

int main(int argc, char** argv)
{
    // Qt needs the application object before the first widget is made, and the tests make widgets
    // from browse() onward.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
