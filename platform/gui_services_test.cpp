/*
 * Drives real Qt dialogs from inside their own event loops. Each test arms whenShown and then
 * calls the service, which blocks until the dialog closes; a timer meanwhile inspects the dialog
 * and clicks, accepts or rejects it, and the test compares what the call returns. The order
 * matters, because nothing placed after the call runs while the dialog is open.
 */
#include "platform/qt_test_app.h"
#include "platform/service_forms.h"
#include "platform/test_home.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <fstream>
#include <functional>

namespace fp {
namespace {

// Runs `act` on the modal dialog of type T once it shows (the dialog runs its own loop).
template <typename T>
void whenShown(std::function<void(T*)> act)
{
    // Has no parent and outlives this function; it frees itself after it has acted.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Null while no modal dialog of type T is up, in which case the next tick tries again.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before acting, so that a further tick cannot act on the same dialog twice.
            timer->stop();
            // Deleting the timer at once would destroy it, and this very callback, while its own
            // signal is being delivered.
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start(10);
}

TEST(GuiMessageBox, ShowsTheTextIconTitleAndButtonsAndGivesTheAnswer)
{
    testing::testApplication();
    struct Case {
        MsgButtons buttons;
        MsgIcon icon;
        QMessageBox::StandardButtons offered;
        QMessageBox::StandardButton byDefault;
        QMessageBox::StandardButton clicked;
        QMessageBox::Icon qtIcon;
        MsgAnswer answer;
        MsgAnswer asked = MsgAnswer::Ok; // the default asked for; one not offered means the first
    };
    // The YesNo case asks for No and expects the second button as default. YesNoCancel leaves the
    // request at Ok, which is not offered, and so expects Yes, the first.
    const std::vector<Case> cases = {
        {MsgButtons::Ok, MsgIcon::Critical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Critical, MsgAnswer::Ok},
        {MsgButtons::OkCancel, MsgIcon::Exclamation, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
         QMessageBox::Cancel, QMessageBox::Warning, MsgAnswer::Cancel},
        {MsgButtons::YesNo, MsgIcon::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
         QMessageBox::No, QMessageBox::Question, MsgAnswer::No, MsgAnswer::No},
        {MsgButtons::YesNoCancel, MsgIcon::Information, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Information, MsgAnswer::Yes},
        {MsgButtons::RetryCancel, MsgIcon::None, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry,
         QMessageBox::Retry, QMessageBox::NoIcon, MsgAnswer::Retry},
        {MsgButtons::AbortRetryIgnore, MsgIcon::Critical,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort, QMessageBox::Ignore,
         QMessageBox::Critical, MsgAnswer::Ignore},
    };
    auto box = makeGuiMessageBox();
    for (const auto& c : cases) {
        whenShown<QMessageBox>([c](QMessageBox* shown) {
            // The tags and the ampersand must come through unchanged, as plain text.
            EXPECT_EQ(shown->text(), "Store <b>properties</b> & more");
            EXPECT_EQ(shown->textFormat(), Qt::PlainText);
            EXPECT_EQ(shown->windowTitle(), "SomeAddIn");
            EXPECT_EQ(shown->icon(), c.qtIcon);
            EXPECT_EQ(shown->standardButtons(), c.offered);
            // The cast gives both sides the same pointer type for the comparison.
            EXPECT_EQ(static_cast<QAbstractButton*>(shown->defaultButton()), shown->button(c.byDefault));
            shown->button(c.clicked)->click();
        });
        EXPECT_EQ(box->show("Store <b>properties</b> & more", c.buttons, c.icon, "SomeAddIn", c.asked), c.answer);
    }
}

TEST(GuiFileOpenDialog, OffersTheFilterChoicesInOrderAndGivesThePath)
{
    testing::testApplication();
    testing::TempHome home;
    const std::string chosen = home.path("items.txt");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // dialog looks for it.
    std::ofstream(chosen) << "x";
    auto dialog = makeGuiFileOpenDialog();
    // The trailing bar leaves an empty last part, which must not turn into a third choice.
    const std::string filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";

    whenShown<QFileDialog>([&](QFileDialog* shown) {
        EXPECT_EQ(shown->nameFilters(), (QStringList{"Text Files (*.txt)", "All Files (*)"}));
        EXPECT_EQ(shown->selectedNameFilter(), "Text Files (*.txt)");
        shown->selectFile(QString::fromStdString(chosen));
        static_cast<QDialog*>(shown)->accept(); // QFileDialog's own accept checks the file
    });
    EXPECT_EQ(dialog->open(filter), chosen);

    // The earlier choice must not come back as the answer when the dialog is cancelled.
    whenShown<QFileDialog>([](QFileDialog* shown) { shown->reject(); });
    EXPECT_EQ(dialog->open(filter), std::nullopt);
}

} // namespace
} // namespace fp
