/*
 * Shows message boxes and the file-open dialog through Qt, behind the platform's service
 * interfaces. A message box request is turned into Qt's icon and buttons, and the button pressed
 * is turned back into an answer. The file dialog converts its filter, starts in the folder
 * remembered for that filter, and notes the folder of a new choice. Both first make sure that a
 * widget application exists.
 */
#include "platform/errors.h"
#include "platform/dialog_folders.h"
#include "platform/service_forms.h"

#include <algorithm>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace fp {

namespace {

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
    }
    // Reached for None and for a value outside the enumeration. Leaving out a default label lets
    // compilers warn about an enumerator that is not handled.
    return QMessageBox::NoIcon;
}

// The buttons in the order they are offered; the first is the default.
QList<QMessageBox::StandardButton> qtButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel: return {QMessageBox::Ok, QMessageBox::Cancel};
    case MsgButtons::AbortRetryIgnore: return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case MsgButtons::YesNoCancel: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MsgButtons::YesNo: return {QMessageBox::Yes, QMessageBox::No};
    case MsgButtons::RetryCancel: return {QMessageBox::Retry, QMessageBox::Cancel};
    case MsgButtons::Ok: break;
    }
    // The list is never empty, which show relies on when it falls back to the first button.
    return {QMessageBox::Ok};
}

// Serves both ways: to find the requested default among the offered buttons, and to read the
// result of the box.
std::optional<MsgAnswer> answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Abort: return MsgAnswer::Abort;
    case QMessageBox::Retry: return MsgAnswer::Retry;
    case QMessageBox::Ignore: return MsgAnswer::Ignore;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default: return std::nullopt;
    }
}

void requireApplication()
{
    // The cast gives null both when no application object exists and when it is a plain
    // QCoreApplication, which cannot show widgets.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw Error("A dialog cannot be shown: the program has no window system running");
}

class GuiMessageBox : public MessageBoxService {
public:
    MsgAnswer show(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title,
                   MsgAnswer defaultButton) override
    {
        requireApplication();
        QMessageBox box(QApplication::activeWindow());
        box.setIcon(qtIcon(icon));
        box.setWindowTitle(QString::fromStdString(title));
        // Otherwise Qt guesses the format, and text such as <b> would be taken as markup instead
        // of being shown.
        box.setTextFormat(Qt::PlainText);
        box.setText(QString::fromStdString(text));
        const auto offered = qtButtons(buttons);
        for (const auto button : offered)
            box.addButton(button);
        const auto preferred = std::find_if(offered.begin(), offered.end(),
                                            [&](auto button) { return answerOf(button) == defaultButton; });
        // With YesNo and No asked for, No becomes the default; with Ok asked for, nothing matches
        // and Yes does.
        box.setDefaultButton(preferred != offered.end() ? *preferred : offered.front());
        const int chosen = box.exec();
        return answerOf(chosen).value_or(defaultAnswer(buttons));
    }
};

class GuiFileOpenDialog : public FileOpenDialogService {
public:
    std::optional<std::string> open(const std::string& filter) override
    {
        requireApplication();
        // The filter text doubles as the dialog's name in the folder table, so each distinct
        // filter remembers its own folder.
        const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(),
                                                          QString::fromStdString(dialogStartFolder(filter)),
                                                          QString::fromStdString(toQtFileFilter(filter)));
        // Cancelling returns before anything is noted, so the remembered folder stays as it was.
        if (path.isEmpty())
            return std::nullopt;
        rememberDialogChoice(filter, path.toStdString());
        return path.toStdString();
    }
};

} // namespace

std::unique_ptr<MessageBoxService> makeGuiMessageBox()
{
    return std::make_unique<GuiMessageBox>();
}

std::unique_ptr<FileOpenDialogService> makeGuiFileOpenDialog()
{
    return std::make_unique<GuiFileOpenDialog>();
}

} // namespace fp
