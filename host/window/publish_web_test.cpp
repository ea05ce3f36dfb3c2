/*
 * Drives the two publish dialogs without a user. The confirmation blocks in its own event loop, so
 * a timer set beforehand does the clicking from inside it; the progress callback returns after
 * each call, so its dialog can be handled directly between calls.
 */
#include "host/window/publish_web.h"

#include "platform/qt_test_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace fphost {
namespace {

QDialog* shownDialog(const char* name)
{
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QDialog*>(widget); found && found->isVisible() && found->objectName() == name)
            return found;
    return nullptr;
}

TEST(PublishPlanDialog, ShowsThePlanAndGivesTheTickOrNothingOnCancel)
{
    fp::testing::testApplication();
    struct Case {
        bool offered;
        bool click;
        bool accept;
        std::optional<bool> answer;
    };
    // A click flips the offered tick: offered false gives true, offered true gives false. In the
    // last case Cancel gives nullopt, whatever the tick says.
    const Case cases[] = {
        {false, true, true, true}, {true, false, true, true}, {true, true, true, false}, {false, false, false, std::nullopt}};
    for (const auto& c : cases) {
        QString text;
        // A zero timer fires only once events are processed, which first happens inside exec(),
        // when the dialog is already shown.
        QTimer::singleShot(0, [&] {
            auto* dialog = shownDialog("PublishPlan");
            ASSERT_NE(dialog, nullptr);
            text = dialog->findChild<QPlainTextEdit*>()->toPlainText();
            if (c.click)
                dialog->findChild<QCheckBox*>("DeleteExtra")->click();
            c.accept ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(confirmPlanInDialog(nullptr, "Publish the web to there?", c.offered), c.answer);
        EXPECT_EQ(text, "Publish the web to there?");
    }
}

TEST(PublishProgressDialog, TellsFilesAndBytesAndCancels)
{
    fp::testing::testApplication();
    const auto progress = publishProgressDialog(nullptr, "http://127.0.0.1:1/site");
    EXPECT_TRUE(progress({1, 4, 1'250'000, 5'000'000, "news/today.htm"}));
    // Found by type alone, without asking for visibility, since the dialog stays hidden until its
    // minimum duration has passed.
    auto* dialog = [] {
        for (auto* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QProgressDialog*>(widget))
                return found;
        return static_cast<QProgressDialog*>(nullptr);
    }();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelText(), "1 of 4 files, 1.3 of 5.0 MB: news/today.htm");
    EXPECT_EQ(dialog->maximum(), 4);
    dialog->cancel();
    // The cancellation is seen at the next call, whose false return tells the publish to stop.
    EXPECT_FALSE(progress({2, 4, 2'500'000, 5'000'000, "index.htm"}));
}

} // namespace
} // namespace fphost
