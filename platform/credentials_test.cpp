/*
 * Checks that kept credentials last as long as the caller asked, and that the sign-in dialog hands
 * back what was typed. The storage tests write through keepCredentials, then read back both
 * through knownCredentials and straight from the registry. The dialog tests queue a zero-delay
 * timer before calling ask, because ask returns only once the dialog has closed; the queued
 * callback finds the dialog, then fills it in or reads it, and closes it.
 */
#include "platform/credentials.h"

#include "platform/qt_test_app.h"
#include "platform/registry.h"
#include "platform/secrets.h"
#include "platform/test_home.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace fp {
namespace {

class CredentialsTest : public ::testing::Test {
protected:
    testing::TempHome home;
    const std::string origin = "http://127.0.0.1:8080";

    // Credentials that are not remembered live in the process, not in the temporary home, so
    // without this they would reach the next test through the shared origin.
    void TearDown() override { forgetCredentials(origin); }
};

TEST_F(CredentialsTest, RememberedCredentialsAreKeptWithTheirPasswordProtected)
{
    keepCredentials(origin, {{"ann", "s3cret pw"}, true});
    const auto stored = Registry::user().getString(credentialsKey(origin), "Password");
    ASSERT_TRUE(stored);
    // Searches for a fragment of the password, so a value that is only partly disguised fails too.
    EXPECT_EQ(stored->find("s3cret"), std::string::npos);
    EXPECT_EQ(unprotectSecret(*stored), "s3cret pw");
    EXPECT_EQ(Registry::user().getString(credentialsKey(origin), "User"), "ann");
    const auto known = knownCredentials(origin);
    ASSERT_TRUE(known);
    EXPECT_EQ(known->user + "/" + known->password, "ann/s3cret pw");
    forgetCredentials(origin);
    EXPECT_FALSE(knownCredentials(origin));
    // Looks for the key itself, since a lookup that finds nothing would not reveal a key left
    // behind.
    EXPECT_FALSE(Registry::user().keyExists(credentialsKey(origin)));
}

TEST_F(CredentialsTest, CredentialsNotRememberedLastForTheProcessOnly)
{
    keepCredentials(origin, {{"ann", "pw"}, false});
    EXPECT_FALSE(Registry::user().keyExists(credentialsKey(origin)));
    ASSERT_TRUE(knownCredentials(origin));
    EXPECT_EQ(knownCredentials(origin)->password, "pw");
    // The port is part of the origin: what was kept for 8080 must not answer for 8081.
    EXPECT_FALSE(knownCredentials("http://127.0.0.1:8081"));
}

TEST_F(CredentialsTest, TheSignInDialogGivesWhatWasTypedOrNothingOnCancel)
{
    testing::testApplication();
    auto dialog = makeGuiCredentialsDialog();
    for (const bool accept : {true, false}) {
        QTimer::singleShot(0, [accept] {
            for (auto* widget : QApplication::topLevelWidgets()) {
                auto* shown = qobject_cast<QDialog*>(widget);
                // topLevelWidgets also lists hidden windows, so a dialog that is not on screen has
                // to be passed over.
                if (!shown || shown->objectName() != "SignIn" || !shown->isVisible())
                    continue;
                shown->findChild<QLineEdit*>("UserName")->setText("ann");
                shown->findChild<QLineEdit*>("Password")->setText("pw");
                shown->findChild<QCheckBox*>("Remember")->setChecked(true);
                accept ? shown->accept() : shown->reject();
            }
        });
        const auto answer = dialog->ask(origin, "Shop", false);
        ASSERT_EQ(answer.has_value(), accept);
        if (answer)
            EXPECT_EQ(answer->credentials.user + "/" + answer->credentials.password + "/" +
                          (answer->remember ? "remember" : "forget"),
                      "ann/pw/remember");
    }
}

TEST_F(CredentialsTest, TheSignInDialogSaysWhenTheLastCredentialsWereRefused)
{
    testing::testApplication();
    auto dialog = makeGuiCredentialsDialog();
    for (const bool lastRefused : {false, true}) {
        QString told;
        QTimer::singleShot(0, [&told] {
            for (auto* widget : QApplication::topLevelWidgets()) {
                auto* shown = qobject_cast<QDialog*>(widget);
                if (!shown || shown->objectName() != "SignIn" || !shown->isVisible())
                    continue;
                // Gathers every label, so the checks do not depend on which one carries the
                // message.
                for (auto* label : shown->findChildren<QLabel*>())
                    told += label->text() + "\n";
                shown->reject();
            }
        });
        dialog->ask(origin, "Shop", lastRefused);
        EXPECT_TRUE(told.contains(QString::fromStdString(origin))) << told.toStdString();
        // The word must be missing in the first round and present in the second, so a fixed text
        // would fail one of them.
        EXPECT_EQ(told.contains("refused"), lastRefused) << told.toStdString();
    }
}

} // namespace
} // namespace fp
