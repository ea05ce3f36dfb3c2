/*
 * Runs the real dialog without a user. A helper queues the answer before the blocking call, and
 * the dialog's own event loop then delivers it, so each expectation covers the whole way from
 * typed text to returned value.
 */
#include "host/web_location_dialog.h"

#include "platform/qt_test_app.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace fphost {
namespace {

// Answers the dialog once it is shown: types into the address box, then accepts or rejects.
std::optional<std::string> answer(const QString& typed, bool accept)
{
    fp::testing::testApplication();
    // The timer cannot fire until an event loop runs, which first happens inside askWebLocation,
    // when the dialog is already up. Without it the modal call would wait forever.
    QTimer::singleShot(0, [=] {
        for (auto* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (!dialog || dialog->objectName() != "WebLocation" || !dialog->isVisible())
                continue;
            dialog->findChild<QLineEdit*>("Location")->setText(typed);
            accept ? dialog->accept() : dialog->reject();
        }
    });
    return askWebLocation(nullptr, "Open Web", false);
}

TEST(WebLocationDialog, GivesTheFolderOrAddressTypedAndNothingOnCancel)
{
    EXPECT_EQ(answer("  http://127.0.0.1:8080/shop/ ", true), "http://127.0.0.1:8080/shop/");
    EXPECT_EQ(answer("/home/ann/webs/shop", true), "/home/ann/webs/shop");
    EXPECT_EQ(answer("http://127.0.0.1:8080/shop", false), std::nullopt);
    EXPECT_EQ(answer("   ", true), std::nullopt);
}

} // namespace
} // namespace fphost
