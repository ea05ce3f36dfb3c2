/*
 * Builds the dialog's fields and buttons and turns each command into a call on the editor that
 * page_ returns at that moment, so a search follows the user from tab to tab. The three commands
 * pass through readyToSearch() first, which may show the dialog or change the editor's view, then
 * read the fields afresh and tell a miss or a count through tell_. The dialog keeps no search
 * position of its own.
 */
#include "host/window/find_replace_dialog.h"

#include "host/window/page_editor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fphost {

namespace {

constexpr const char* kTitle = "Find and Replace";
constexpr const char* kNotFound = "Not found: ";
constexpr const char* kReplacedCount = "Occurrences replaced: ";
constexpr const char* kFindWhatLabel = "Fi&nd what:";
constexpr const char* kReplaceWithLabel = "Re&place with:";
constexpr const char* kMatchCaseCaption = "Match &case";

QPushButton* addButton(QDialogButtonBox& box, const char* name, const char* caption, QDialogButtonBox::ButtonRole role)
{
    auto* button = box.addButton(QString::fromUtf8(caption), role);
    button->setObjectName(QString::fromUtf8(name));
    // A QPushButton in a dialog is auto-default and would take Enter over while it has the focus.
    // With that off, Enter stays with Find Next, the one button set as default below.
    button->setAutoDefault(false);
    return button;
}

} // namespace

FindReplaceDialog::FindReplaceDialog(std::function<PageEditor&()> page, std::function<void(const QString&)> tell,
                                     QWidget* parent)
    : QDialog(parent), page_(std::move(page)), tell_(std::move(tell)), findWhat_(new QLineEdit(this)),
      replaceWith_(new QLineEdit(this)), matchCase_(new QCheckBox(QString::fromUtf8(kMatchCaseCaption), this))
{
    setObjectName(QStringLiteral("frmFindReplace"));
    setWindowTitle(QString::fromUtf8(kTitle));
    findWhat_->setObjectName(QStringLiteral("FindWhat"));
    replaceWith_->setObjectName(QStringLiteral("ReplaceWith"));
    matchCase_->setObjectName(QStringLiteral("MatchCase"));

    auto* fields = new QFormLayout;
    fields->addRow(QString::fromUtf8(kFindWhatLabel), findWhat_);
    fields->addRow(QString::fromUtf8(kReplaceWithLabel), replaceWith_);
    fields->addRow(QString(), matchCase_);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    auto* find = addButton(*buttons, "FindNext", "&Find Next", QDialogButtonBox::ActionRole);
    find->setDefault(true);
    connect(find, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
    connect(addButton(*buttons, "Replace", "&Replace", QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
            &FindReplaceDialog::replaceNext);
    connect(addButton(*buttons, "ReplaceAll", "Replace &All", QDialogButtonBox::ActionRole), &QPushButton::clicked,
            this, &FindReplaceDialog::replaceAll);
    // reject() hides the dialog and leaves its fields filled, so findNext() can repeat the search
    // while the dialog is closed.
    connect(addButton(*buttons, "Close", "Close", QDialogButtonBox::RejectRole), &QPushButton::clicked, this,
            &QDialog::reject);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(buttons);
}

// An open page is tested first, then a text to find. Without a text the dialog comes up with the
// cursor in the field, which also serves a Find Next given while it is hidden. After false the
// caller must leave the editor alone.
bool FindReplaceDialog::readyToSearch()
{
    if (!page_().page().isOpen()) {
        tell_(QString::fromUtf8(kNoPageOpen));
        return false;
    }
    if (findWhat_->text().isEmpty()) {
        show();
        findWhat_->setFocus();
        return false;
    }
    // Finding works on the source, which only the Normal view shows.
    page_().setView(PageView::Normal);
    return true;
}

void FindReplaceDialog::findNext()
{
    // When readyToSearch() gives false the search is skipped, and so is the message: the user was
    // already told, or put in the field.
    if (readyToSearch() && !page_().findNext(findWhat_->text().toStdString(), matchCase_->isChecked()))
        tell_(QString::fromUtf8(kNotFound) + findWhat_->text());
}

void FindReplaceDialog::replaceNext()
{
    if (readyToSearch() && !page_().replaceNext(findWhat_->text().toStdString(), replaceWith_->text().toStdString(),
                                              matchCase_->isChecked()))
        tell_(QString::fromUtf8(kNotFound) + findWhat_->text());
}

void FindReplaceDialog::replaceAll()
{
    if (!readyToSearch())
        return;
    // The number is told whatever it is, so a count of 0 reads "Occurrences replaced: 0." and not
    // "Not found".
    const auto count = page_().replaceAll(findWhat_->text().toStdString(), replaceWith_->text().toStdString(),
                                        matchCase_->isChecked());
    tell_(QString::fromUtf8(kReplacedCount) + QString::number(count) + QStringLiteral("."));
}

} // namespace fphost
