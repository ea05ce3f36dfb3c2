/*
 * Asks for the place of a web in a modal dialog, typed, picked from the offered list or chosen
 * with a folder browser. All three ways end as text in one combo box, which is read once the
 * dialog is accepted. The text is trimmed but not checked to be a real folder or address, so that
 * is left to the caller.
 */
#include "host/window/web_location_dialog.h"

#include "platform/dialog_folders.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fphost {

namespace {

constexpr const char* kLocationLabel = "Folder or web server address (http:// or https://):";
constexpr const char* kBrowseCaption = "&Browse...";

} // namespace

std::optional<std::string> askWebLocation(QWidget* parent, const std::string& title, bool newWeb,
                                          const std::vector<std::string>& offered)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("WebLocation"));
    dialog.setWindowTitle(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromUtf8(kLocationLabel)));
    auto* row = new QHBoxLayout;
    auto* location = new QComboBox;
    location->setObjectName(QStringLiteral("Location"));
    // Comes before the calls below on completer() and lineEdit(), which a combo box has only while
    // it is editable.
    location->setEditable(true);
    // Pressing Enter in the box must not add the typed text to the offered webs.
    location->setInsertPolicy(QComboBox::NoInsert);
    location->setMinimumWidth(420);
    for (const auto& web : offered)
        location->addItem(QString::fromStdString(web));
    // Paths are case-sensitive, and a completion is shown, never typed in for the user.
    location->completer()->setCaseSensitivity(Qt::CaseSensitive);
    location->completer()->setCompletionMode(QCompleter::PopupCompletion);
    location->lineEdit()->selectAll();
    auto* browse = new QPushButton(QString::fromUtf8(kBrowseCaption));
    row->addWidget(location);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        QFileDialog folders(&dialog, QString::fromStdString(title));
        // A new web's folder may not exist yet, and AnyFile accepts such a name; Directory takes
        // only an existing folder.
        folders.setFileMode(newWeb ? QFileDialog::AnyFile : QFileDialog::Directory);
        folders.setOption(QFileDialog::ShowDirsOnly);
        folders.setDirectory(QString::fromStdString(fp::dialogStartFolder(title)));
        if (folders.exec() == QDialog::Accepted && !folders.selectedFiles().isEmpty()) {
            // Browsing only fills the box, so the choice can still be edited or cancelled.
            location->setEditText(folders.selectedFiles().front());
            fp::rememberDialogChoice(title, folders.selectedFiles().front().toStdString());
        }
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Text of spaces alone trims to nothing and gives nullopt, the same as Cancel.
    const std::string chosen = location->currentText().trimmed().toStdString();
    if (chosen.empty())
        return std::nullopt;
    return chosen;
}

} // namespace fphost
