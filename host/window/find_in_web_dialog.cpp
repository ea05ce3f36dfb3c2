/*
 * A dialog that searches the open web and lists the matches as a tree, a row per page with its
 * matches below it. Find and Replace All both read the fields through options, and the matches
 * found go to showResults, which keeps them in results_. The rows hold only indices into results_,
 * so the list and results_ must change together; openMatch turns a row back into its match. Errors
 * from these actions end in reportingFailures and do not escape into Qt's event loop.
 */
#include "host/window/find_in_web_dialog.h"

#include "host/window/failure_report.h"
#include "host/window/find_in_web.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fphost {

namespace {

constexpr const char* kTitle = "Find in Web";
constexpr const char* kFindWhatLabel = "Fi&nd what:";
constexpr const char* kReplaceWithLabel = "Re&place with:";
constexpr const char* kRegexCaption = "Regular e&xpression";
constexpr const char* kMatchCaseCaption = "Match &case";
constexpr const char* kWholeWordCaption = "Whole &words";
// A page's row names it; each of its matches is a row below it: "line:column" and the line.
constexpr const char* kPlaceColumn = "Page / line:column";
constexpr const char* kTextColumn = "Text";
constexpr const char* kNoMatches = "No matches.";
constexpr const char* kResultsName = "Results";
// Two numbers are stored on each row: the index of its page in results_, and the index of the
// match within that page.
constexpr int kPageRole = Qt::UserRole;
constexpr int kMatchRole = Qt::UserRole + 1;

QPushButton* addButton(QDialogButtonBox& box, const char* name, const char* caption, QDialogButtonBox::ButtonRole role)
{
    auto* button = box.addButton(QString::fromUtf8(caption), role);
    button->setObjectName(QString::fromUtf8(name));
    // Push buttons in a dialog are auto-default unless told otherwise, and one that has the focus
    // would take over the Enter key. With this off, Enter in a field goes to Find, the button set
    // as default.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

// Adds up the matches of the pages and picks singular or plural for each number: two pages with 3
// and 1 matches give "4 matches in 2 pages."
QString summaryOf(const std::vector<PageMatches>& results)
{
    std::size_t count = 0;
    for (const auto& page : results)
        count += page.matches.size();
    if (count == 0)
        return QString::fromUtf8(kNoMatches);
    return QStringLiteral("%1 %2 in %3 %4.")
        .arg(count)
        .arg(count == 1 ? "match" : "matches")
        .arg(results.size())
        .arg(results.size() == 1 ? "page" : "pages");
}

} // namespace

FindInWebDialog::FindInWebDialog(MainWindow& window, QWidget* parent)
    : QDialog(parent), window_(window), findWhat_(new QLineEdit(this)), replaceWith_(new QLineEdit(this)),
      regex_(checkBox(this, "Regex", kRegexCaption)), matchCase_(checkBox(this, "MatchCase", kMatchCaseCaption)),
      wholeWord_(checkBox(this, "WholeWord", kWholeWordCaption)), list_(new QTreeWidget(this)),
      summary_(new QLabel(this))
{
    setObjectName(QStringLiteral("frmFindInWeb"));
    setWindowTitle(QString::fromUtf8(kTitle));
    findWhat_->setObjectName(QStringLiteral("FindWhat"));
    replaceWith_->setObjectName(QStringLiteral("ReplaceWith"));
    summary_->setObjectName(QStringLiteral("Summary"));
    list_->setObjectName(QString::fromUtf8(kResultsName));
    list_->setAccessibleName(QString::fromUtf8(kResultsName));
    list_->setHeaderLabels({QString::fromUtf8(kPlaceColumn), QString::fromUtf8(kTextColumn)});
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list_->setRootIsDecorated(true);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &FindInWebDialog::openMatch);

    auto* options = new QHBoxLayout;
    for (auto* box : {regex_, matchCase_, wholeWord_})
        options->addWidget(box);
    options->addStretch();
    auto* fields = new QFormLayout;
    fields->addRow(QString::fromUtf8(kFindWhatLabel), findWhat_);
    fields->addRow(QString::fromUtf8(kReplaceWithLabel), replaceWith_);
    fields->addRow(QString(), options);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    auto* findButton = addButton(*buttons, "Find", "&Find", QDialogButtonBox::ActionRole);
    findButton->setDefault(true);
    connect(findButton, &QPushButton::clicked, this, &FindInWebDialog::find);
    connect(addButton(*buttons, "ReplaceAll", "Replace &All", QDialogButtonBox::ActionRole), &QPushButton::clicked,
            this, &FindInWebDialog::replaceAll);
    connect(addButton(*buttons, "Close", "Close", QDialogButtonBox::RejectRole), &QPushButton::clicked, this,
            &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(summary_);
    // The stretch gives the list the height left over when the dialog grows.
    layout->addWidget(list_, 1);
    resize(700, 450);
}

SearchOptions FindInWebDialog::options() const
{
    // Filled by position, so the order must be that of the fields of SearchOptions; two of the
    // flags swapped would still compile.
    return {findWhat_->text().toStdString(), regex_->isChecked(), matchCase_->isChecked(), wholeWord_->isChecked()};
}

void FindInWebDialog::find()
{
    // The search ends before showResults starts, so a search that fails leaves the earlier results
    // listed and usable.
    reportingFailures([this] { showResults(findInOpenWeb(window_, options())); });
}

void FindInWebDialog::replaceAll()
{
    reportingFailures([this] {
        const auto search = options();
        // A count of 0 means that nothing was replaced, and the list stays as it is. Otherwise the
        // old positions no longer hold and the web is searched again with the same options;
        // replacing "a" with "aa", for example, lists the new matches.
        if (replaceInOpenWeb(window_, search, replaceWith_->text().toStdString()).count > 0)
            showResults(findInOpenWeb(window_, search));
    });
}

void FindInWebDialog::showResults(std::vector<PageMatches> results)
{
    results_ = std::move(results);
    list_->clear();
    for (std::size_t page = 0; page < results_.size(); ++page) {
        auto* pageItem = new QTreeWidgetItem(list_, {QString::fromStdString(results_[page].path)});
        pageItem->setData(0, kPageRole, static_cast<qulonglong>(page));
        // A page's own row carries match 0, so a double-click on it opens the page at its first
        // match.
        pageItem->setData(0, kMatchRole, static_cast<qulonglong>(0));
        const auto& matches = results_[page].matches;
        for (std::size_t i = 0; i < matches.size(); ++i) {
            // Only the text shown is trimmed; the column still counts from the start of the
            // untrimmed line, as showMatch needs it.
            auto* item = new QTreeWidgetItem(pageItem, {QString::number(matches[i].line) + ":" +
                                                            QString::number(matches[i].column),
                                                        QString::fromStdString(matches[i].lineText).trimmed()});
            item->setData(0, kPageRole, static_cast<qulonglong>(page));
            item->setData(0, kMatchRole, static_cast<qulonglong>(i));
        }
        pageItem->setExpanded(true);
    }
    summary_->setText(summaryOf(results_));
}

void FindInWebDialog::openMatch(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const auto page = item->data(0, kPageRole).toULongLong();
    const auto match = item->data(0, kMatchRole).toULongLong();
    // Keeps the indexing below in range, also for a page listed without matches, whose row still
    // carries match 0.
    if (page >= results_.size() || match >= results_[page].matches.size())
        return;
    reportingFailures([&] { showMatch(window_, results_[page].path, results_[page].matches[match]); });
}

} // namespace fphost
