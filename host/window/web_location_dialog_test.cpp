/*
 * Runs the real dialog with a timer playing the user: answer() queues an action on the address
 * box, then askWebLocation blocks until that action has run and the dialog is closed. The tests
 * compare what comes back, and what the box held while it was open.
 */
#include "host/window/web_location_dialog.h"

#include "platform/qt_test_app.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace fphost {
namespace {

using Offered = std::vector<std::string>;

// Runs `act` on the address box once the dialog is shown, then accepts or rejects the dialog.
std::optional<std::string> answer(const Offered& offered, bool accept, std::function<void(QComboBox&)> act)
{
    fp::testing::testApplication();
    // Has to be queued before askWebLocation, which does not return until the dialog closes; the
    // timer fires inside the dialog's event loop.
    QTimer::singleShot(0, [=] {
        for (auto* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (!dialog || dialog->objectName() != "WebLocation" || !dialog->isVisible())
                continue;
            act(*dialog->findChild<QComboBox*>("Location"));
            accept ? dialog->accept() : dialog->reject();
        }
    });
    return askWebLocation(nullptr, "Open Web", false, offered);
}

std::optional<std::string> typed(const QString& text, bool accept, const Offered& offered = {})
{
    return answer(offered, accept, [text](QComboBox& box) { box.setEditText(text); });
}

TEST(WebLocationDialog, GivesTheFolderOrAddressTypedAndNothingOnCancel)
{
    // Outer spaces go, but the trailing slash of the address is kept.
    EXPECT_EQ(typed("  http://127.0.0.1:8080/shop/ ", true), "http://127.0.0.1:8080/shop/");
    EXPECT_EQ(typed("/home/ann/webs/shop", true, {"/home/ann/webs/old"}), "/home/ann/webs/shop");
    EXPECT_EQ(typed("http://127.0.0.1:8080/shop", false), std::nullopt);
    EXPECT_EQ(typed("   ", true), std::nullopt);
}

TEST(WebLocationDialog, OffersTheGivenWebsInOrderStartingWithTheFirstSelected)
{
    const Offered offered{"http://127.0.0.1:8080/shop", "/home/ann/webs/old"};
    Offered listed;
    QString selected;
    EXPECT_EQ(answer(offered, true,
                     [&](QComboBox& box) {
                         for (int i = 0; i < box.count(); ++i)
                             listed.push_back(box.itemText(i).toStdString());
                         // Read while the dialog is still open, since the box is destroyed with
                         // it.
                         selected = box.lineEdit()->selectedText();
                     }),
              offered.front());
    EXPECT_EQ(listed, offered);
    EXPECT_EQ(selected.toStdString(), offered.front());
    EXPECT_EQ(answer(offered, true, [](QComboBox& box) { box.setCurrentIndex(1); }), offered[1]);
    // With nothing offered and nothing typed the box is empty, so even accepting gives nullopt.
    EXPECT_EQ(answer({}, true, [](QComboBox&) {}), std::nullopt);
}

} // namespace
} // namespace fphost
