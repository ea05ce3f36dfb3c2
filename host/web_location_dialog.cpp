/*
 * Asks for the location of a web in a modal dialog and returns the trimmed text of its address
 * box. The browse button opens a folder picker that writes into the same box, so a picked folder
 * and a typed address leave by one path. Apart from being empty, the text is not checked here;
 * that is left to the caller. The title is both the caption and the key under which the picker's
 * last folder is looked up and remembered.
 */
#include "host/web_location_dialog.h"

#include "platform/dialog_folders.h"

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

std::optional<std::string> askWebLocation(QWidget* parent, const std::string& title, bool newWeb)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("WebLocation"));
    dialog.setWindowTitle(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromUtf8(kLocationLabel)));
    auto* row = new QHBoxLayout;
    auto* location = new QLineEdit;
    location->setObjectName(QStringLiteral("Location"));
    location->setMinimumWidth(420);
    auto* browse = new QPushButton(QString::fromUtf8(kBrowseCaption));
    row->addWidget(location);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Capturing by reference works because the dialog runs inside this function, and the locals
    // outlive every click.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        QFileDialog folders(&dialog, QString::fromStdString(title));
        // A new web's folder may not exist yet, so AnyFile accepts a name that is not there;
        // Directory accepts existing folders.
        folders.setFileMode(newWeb ? QFileDialog::AnyFile : QFileDialog::Directory);
        folders.setOption(QFileDialog::ShowDirsOnly);
        folders.setDirectory(QString::fromStdString(fp::dialogStartFolder(title)));
        if (folders.exec() == QDialog::Accepted && !folders.selectedFiles().isEmpty()) {
            // The choice is remembered at once, even if the user then cancels the outer dialog.
            location->setText(folders.selectedFiles().front());
            fp::rememberDialogChoice(title, folders.selectedFiles().front().toStdString());
        }
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Trimming comes before the empty check, so a box holding just blanks counts as nothing given.
    const std::string chosen = location->text().trimmed().toStdString();
    if (chosen.empty())
        return std::nullopt;
    return chosen;
}

} // namespace fphost
