// The Store Properties dialog as a widget, against a real web on disk as the host opens it.
#include "store/frmSetup.h"

#include "addin_runtime/addin_state.h"
#include "addin_runtime/form_test_main.h"
#include "host/addins/application.h"
#include "host/webs/web_disk.h"
#include "platform/automation.h"
#include "platform/services.h"
#include "platform/test_home.h"
#include "store/store_properties.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace tolvari {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary disk web with no properties file, so the existence of that file
// shows whether an update ran.
class SetupFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        web_ = home_.path("shop");
        fs::create_directories(web_);
        app_ = std::make_shared<fphost::HostApplication>("5.0", nullptr);
        app_->setActiveWeb(fphost::openDiskWeb(web_.string()));
        setHostApplication(app_);
        // Drops events left by earlier work; the second test counts on seeing only its own.
        fp::automation::takeEvents();
    }
    void TearDown() override
    {
        unloadForm("frmSetup");
        // No event loop runs between tests, so pending deletions are delivered by hand, while the
        // host application is still set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setHostApplication(nullptr);
    }

    // Loads before showing, because the constructor alone leaves the boxes without stored values.
    frmSetup& opened()
    {
        auto& dialog = static_cast<frmSetup&>(form("frmSetup"));
        dialog.Form_Load();
        dialog.show();
        return dialog;
    }
    bool webHasFile() const { return fs::exists(web_ / store::kPropertiesFileName); }

    fp::testing::TempHome home_;
    fs::path web_;
    std::shared_ptr<fphost::HostApplication> app_;
};

// The text box does not handle Return itself, so the key reaches the default button, Command9,
// which writes the file and hides the dialog.
TEST_F(SetupFormTest, EnterInATextBoxUpdatesTheStoreProperties)
{
    auto& dialog = opened();
    dialog.Text1->setText("demo");
    dialog.Text1->setFocus();
    QTest::keyClick(dialog.Text1, Qt::Key_Return);
    EXPECT_TRUE(webHasFile());
    EXPECT_FALSE(dialog.isVisible());
}

// A focused button takes Return ahead of the default one. Help yields exactly one open-address
// event and leaves the dialog open.
TEST_F(SetupFormTest, EnterOnAnotherButtonPressesThatButtonOnly)
{
    auto& dialog = opened();
    dialog.Text1->setText("demo");
    dialog.Command2->setFocus();
    QTest::keyClick(dialog.Command2, Qt::Key_Return);
    EXPECT_FALSE(webHasFile());
    EXPECT_TRUE(dialog.isVisible());
    const auto events = fp::automation::takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "open-address");

    // The same rule for Cancel: the dialog closes, yet still no file appears.
    dialog.Command8->setFocus();
    QTest::keyClick(dialog.Command8, Qt::Key_Return);
    EXPECT_FALSE(webHasFile());
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
} // namespace tolvari

int main(int argc, char** argv)
{
    return tolvari::form_tests::runFormTests(argc, argv);
}
