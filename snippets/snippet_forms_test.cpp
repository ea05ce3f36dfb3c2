// The snippet dialogs as widgets, against a real web on disk as the host opens it.
#include "snippets/frmAddToCart.h"
#include "snippets/frmDrivenSearch.h"
#include "snippets/frmQuickForm.h"
#include "snippets/frmQuickSearch.h"
#include "snippets/frmSearch.h"
#include "snippets/frmViewCart.h"

#include "addin_runtime/addin_state.h"
#include "addin_runtime/form_test_main.h"
#include "host/addins/application.h"
#include "host/webs/web_disk.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/test_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tolvari {
namespace {

namespace fs = std::filesystem;

// Gives a test its own web folder in the temporary directory, opened through a host application
// that the dialogs reach as a global. The process ID and the test name in the folder's name keep
// parallel runs apart. The web's Url is also the settings section, so what remember() stores is
// found by the dialogs of this web.
class SnippetFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        web_ = fs::temp_directory_path() /
               ("snippet-forms-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process ID may have left.
        fs::remove_all(web_);
        fs::create_directories(web_);
        app_ = std::make_shared<fphost::HostApplication>("5.0", nullptr);
        auto web = fphost::openDiskWeb(web_.string());
        app_->setActiveWeb(web);
        url_ = web->Url();
        // Must come before a dialog is opened: loading asks the host for the open web and its
        // active document.
        setHostApplication(app_);
        fp::useAutomationServices();
    }

    void TearDown() override
    {
        // Forms are looked up by name and outlive the test body, so they are unloaded here whether
        // this test opened them or not.
        for (const char* name : {"frmViewCart", "frmAddToCart", "frmSearch", "frmQuickSearch", "frmQuickForm",
                                 "frmDrivenSearch", "frmFolderList"})
            unloadForm(name);
        // Deferred deletions wait for an event loop, and none is running here. Sending them now
        // destroys the widgets while the host application and the web folder still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setHostApplication(nullptr);
        fs::remove_all(web_);
    }

    void remember(const char* key, const std::string& value)
    {
        fp::Settings().SaveSetting(kAppName, url_, key, value);
    }

    template <typename Form>
    Form& opened(const char* name)
    {
        // The cast is unchecked, so the name must belong to the class given as Form.
        auto& dialog = static_cast<Form&>(form(name));
        dialog.Form_Load();
        // Showing comes after loading and is needed by the tests of order and geometry: showEvent
        // sets the tab order, and the layout gives the widgets their places.
        dialog.show();
        return dialog;
    }

    static std::vector<std::string> tabOrder(QWidget* first)
    {
        // Qt links the widgets of a window in a ring, so the walk runs from first until it meets
        // first again; the limit of 40 names is a second way out. Hidden widgets, those that Tab
        // skips and unnamed ones are passed over, which leaves the stops a user can reach.
        std::vector<std::string> names;
        QWidget* widget = first;
        do {
            if (widget->isVisible() && widget->focusPolicy() & Qt::TabFocus &&
                !widget->objectName().isEmpty())
                names.push_back(widget->objectName().toStdString());
            widget = widget->nextInFocusChain();
        } while (widget != first && names.size() < 40);
        return names;
    }

    fs::path web_;
    std::string url_;
    std::shared_ptr<fphost::HostApplication> app_;
};

TEST_F(SnippetFormTest, TabOrderFollowsTheRowsThenTheButtons)
{
    auto& viewCart = opened<frmViewCart>("frmViewCart");
    // The numbers in the names do not follow the rows: Command3 comes after Text2, and Command1
    // after Text3. Sorting by name would therefore fail here.
    EXPECT_EQ(tabOrder(viewCart.Text1),
              (std::vector<std::string>{"Text1", "Check1", "Text2", "Command3", "Text3", "Command1",
                                        "Text4", "Command2", "Command4", "Command5", "Command6"}));
    auto& addToCart = opened<frmAddToCart>("frmAddToCart");
    EXPECT_EQ(tabOrder(addToCart.Text1),
              (std::vector<std::string>{"Text1", "Combo1", "Command1", "Command2", "Text2", "Check1",
                                        "Text3", "Command3", "Command4", "Command5", "Command6"}));
}

TEST_F(SnippetFormTest, TabOrderOfTheSearchAndQuickDialogs)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(tabOrder(opened<frmSearch>("frmSearch").Text1),
              (Names{"Text1", "Check1", "Text2", "Command3", "Text3", "Command1", "Text4", "Command2",
                     "Command4", "Command5", "Command6"}));
    EXPECT_EQ(tabOrder(opened<frmQuickSearch>("frmQuickSearch").Text1),
              (Names{"Text1", "Combo1", "Text2", "Text3", "Check1", "Text5", "Command2", "Command4",
                     "Command5", "Command6"}));
    EXPECT_EQ(tabOrder(opened<frmQuickForm>("frmQuickForm").Text1),
              (Names{"Text1", "Check1", "Text2", "Command3", "Command4", "Command5", "Command6"}));
    EXPECT_EQ(tabOrder(opened<frmDrivenSearch>("frmDrivenSearch").Text1),
              (Names{"Text1", "Combo1", "Text5", "Text6", "Combo2", "Text7", "Text8", "Check1", "Text2",
                     "Command3", "Text3", "Command1", "Text4", "Command2", "Command4", "Command5",
                     "Command6"}));
}

TEST_F(SnippetFormTest, ButtonsThatShowOnlyAPictureSayWhatTheyDo)
{
    std::vector<SnippetDialog*> dialogs{&opened<frmViewCart>("frmViewCart"), &opened<frmAddToCart>("frmAddToCart"),
                                        &opened<frmSearch>("frmSearch"), &opened<frmQuickSearch>("frmQuickSearch"),
                                        &opened<frmQuickForm>("frmQuickForm"),
                                        &opened<frmDrivenSearch>("frmDrivenSearch")};
    for (auto* dialog : dialogs) {
        int pictureButtons = 0;
        // A button without text shows just its picture, so the tooltip is what tells the user its
        // purpose.
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (!button->text().isEmpty())
                continue;
            ++pictureButtons;
            EXPECT_FALSE(button->toolTip().isEmpty())
                << dialog->objectName().toStdString() << " " << button->objectName().toStdString();
        }
        // Keeps the check above from passing merely because no such button was found.
        EXPECT_GT(pictureButtons, 0) << dialog->objectName().toStdString();
    }
}

TEST_F(SnippetFormTest, RestoresRememberedValuesTheSameEachTime)
{
    struct Case {
        std::optional<std::string> storedTick;
        bool ticked;
    };
    // A stored number other than zero ticks the box, so "2" counts like "1". Text that is no
    // number and an absent key leave it clear.
    const Case cases[] = {{"1", true}, {"0", false}, {"2", true}, {"abc", false}, {std::nullopt, false}};
    for (const auto& c : cases) {
        // The cases share one settings section, so the absent case has to delete the value that
        // the case before it stored.
        if (c.storedTick)
            remember("VOCCheck", *c.storedTick);
        else
            fp::Settings().DeleteSetting(kAppName, url_, "VOCCheck");
        remember("VCImg", "a.gif");
        remember("VCROImg", "b.gif");
        auto& dialog = opened<frmViewCart>("frmViewCart");
        // Typed before the loads to tell the two kinds of field apart: Text1 has to keep its text,
        // while Text4 is a remembered field without a stored value and has to be emptied.
        dialog.Text1->setText("typed");
        dialog.Text4->setText("typed.gif");
        for (int load = 0; load < 2; ++load) {
            dialog.Form_Load();
            EXPECT_EQ(dialog.Check1->isChecked(), c.ticked) << c.storedTick.value_or("absent");
            EXPECT_EQ(dialog.Text2->text(), "a.gif");
            EXPECT_EQ(dialog.Text3->text(), "b.gif");
            EXPECT_EQ(dialog.Text4->text(), "") << "an absent key restores the empty text";
            EXPECT_EQ(dialog.Text1->text(), "typed") << "the link text is not remembered";
        }
    }
}

TEST_F(SnippetFormTest, AddToCartProductCodeStandsUnderItsLabel)
{
    auto& dialog = opened<frmAddToCart>("frmAddToCart");
    // The rectangles share one parent, so they can be compared directly. QRect's bottom() is the
    // last pixel row inside, and one widget ending no lower than the next begins means that they
    // are stacked.
    EXPECT_LE(dialog.Label1->geometry().bottom(), dialog.Text1->geometry().top());
    EXPECT_LE(dialog.Text1->geometry().bottom(), dialog.Combo1->geometry().top());
    // The other labels stand beside their fields.
    EXPECT_LT(dialog.Label2->geometry().right(), dialog.Text2->geometry().left());
}

TEST_F(SnippetFormTest, AddToCartOpensTheSameWayTwice)
{
    const auto items = web_ / "items.txt";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the dialog reads it. Binary mode keeps the line ends as written.
    std::ofstream(items, std::ios::binary) << "A1;x\r\nA2;y\r\n";
    remember("ItemFile", items.string());
    remember("ItemFileType", "Semicolon");
    auto& dialog = opened<frmAddToCart>("frmAddToCart");
    dialog.Text1->setText("typed");
    for (int load = 0; load < 2; ++load) {
        dialog.Form_Load();
        // Still 2 after a repeated load: a list filled again without being cleared would hold 4.
        // The assertion stops the test here, because the entries checked next would not exist in a
        // shorter list.
        ASSERT_EQ(dialog.Combo1->count(), 2);
        // Of the record "A2;y" the part before the semicolon is what the list shows.
        EXPECT_EQ(dialog.Combo1->itemText(1), "A2");
        EXPECT_EQ(dialog.Combo1->currentIndex(), -1);
        EXPECT_EQ(dialog.Combo2->count(), 2);
        EXPECT_EQ(dialog.Combo2->itemText(0), "A1");
        EXPECT_FALSE(dialog.Combo2->isVisible());
        EXPECT_EQ(dialog.Text1->text(), "typed");
    }
}

} // namespace
} // namespace tolvari

int main(int argc, char** argv)
{
    return tolvari::form_tests::runFormTests(argc, argv);
}
