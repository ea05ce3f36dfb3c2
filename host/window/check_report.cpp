/*
 * Shows check results as rows of a table in a dock and turns the user's choices into signals that
 * carry a row number. showRows copies the results into cells and keeps the fix captions in
 * fixCaptions_ under the same index. offerFix sets the button from the selected row, and the
 * context menu's action copies the button. A receiver gets nothing but the number, so it has to
 * look it up in the same list that was passed to showRows.
 */
#include "host/window/check_report.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fphost {

namespace {

constexpr const char* kObjectName = "checkReport";
// The headings stand in the order of the Column values below, and their number sets the table's
// column count; a new column needs both.
constexpr const char* kColumns[] = {"Page", "Line", "What is wrong", "Severity", "Source"};
enum Column { PageColumn, LineColumn, TextColumn, SeverityColumn, SourceColumn };
constexpr const char* kCheckAgain = "Check &Again";
// The caption of the disabled button, when the selected row has no fix or no row is selected.
constexpr const char* kNoFix = "&Fix";
constexpr const char* kWholeWeb = "(the web)";
constexpr const char* kNothingWrong = "Nothing is wrong in the web.";
constexpr const char* kErrors = "Errors: ";
constexpr const char* kWarningsAndNotes = ". Warnings and notes: ";

// Leaves out ItemIsEditable, so a double click activates the row instead of opening an editor in
// the cell.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// Whatever is not an error goes into the second number: 5 rows with 2 errors give "Errors: 2.
// Warnings and notes: 3."
QString summaryOf(const std::vector<CheckRow>& rows)
{
    if (rows.empty())
        return kNothingWrong;
    const auto errors = std::count_if(rows.begin(), rows.end(),
                                      [](const CheckRow& row) { return row.severity == fp::CheckSeverity::Error; });
    return kErrors + QString::number(errors) + kWarningsAndNotes + QString::number(rows.size() - errors) + ".";
}

} // namespace

CheckReport::CheckReport(QWidget* parent)
    : QDockWidget(kCheckReportTitle, parent), table_(new QTableWidget(0, std::size(kColumns))),
      summary_(new QLabel), fix_(new QPushButton(kNoFix))
{
    // QMainWindow recognises a dock by its object name when it saves and restores its layout.
    setObjectName(kObjectName);
    QStringList headers;
    for (const char* column : kColumns)
        headers << column;
    table_->setHorizontalHeaderLabels(headers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(TextColumn, QHeaderView::Stretch);
    // With this policy Qt builds the context menu from the table's own actions, so adding
    // fixAction to the table is enough to show it.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    table_->setAccessibleName(kCheckReportTitle);

    auto* fixAction = new QAction(kNoFix, table_);
    table_->addAction(fixAction);
    auto* again = new QPushButton(kCheckAgain);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary_, 1);
    buttons->addWidget(fix_);
    buttons->addWidget(again);
    // The widgets were made without a parent; they get one when their layout is installed on body,
    // which the dock then owns.
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    setWidget(body);

    connect(again, &QPushButton::clicked, this, &CheckReport::checkRequested);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit rowActivated(row); });
    connect(table_, &QTableWidget::itemSelectionChanged, this, &CheckReport::offerFix);
    // Connected after offerFix on purpose: Qt calls slots in the order of connection, so the
    // button already has its new text and state when they are copied.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this, fixAction] {
        fixAction->setText(fix_->text());
        fixAction->setEnabled(fix_->isEnabled());
    });
    // Shared by the button and the menu action, and checks the row itself, so neither can ask for
    // a fix that the row does not have.
    const auto requestFix = [this] {
        if (const int row = currentRow(); row >= 0 && !fixCaptions_[row].empty())
            emit fixRequested(row);
    };
    connect(fix_, &QPushButton::clicked, this, requestFix);
    connect(fixAction, &QAction::triggered, this, requestFix);
    // No row is selected yet, so this leaves the button disabled.
    offerFix();
}

void CheckReport::showRows(const std::vector<CheckRow>& rows)
{
    table_->clearContents();
    table_->setRowCount(static_cast<int>(rows.size()));
    // Emptied only after the table is resized: a selection change during the resize would run
    // offerFix, which looks up the old row in fixCaptions_.
    fixCaptions_.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const int at = static_cast<int>(i);
        table_->setItem(at, PageColumn, cell(row.page.empty() ? kWholeWeb : QString::fromStdString(row.page)));
        table_->setItem(at, LineColumn, cell(row.line ? QString::number(row.line) : QString()));
        table_->setItem(at, TextColumn, cell(QString::fromStdString(row.text)));
        table_->setItem(at, SeverityColumn, cell(severityText(row.severity)));
        table_->setItem(at, SourceColumn, cell(QString::fromStdString(row.source)));
        // A row without a fix still gets an entry, an empty string, to keep the index equal to the
        // table's row.
        fixCaptions_.push_back(row.fix ? row.fix->caption : std::string());
    }
    table_->resizeColumnToContents(PageColumn);
    table_->resizeColumnToContents(LineColumn);
    summary_->setText(summaryOf(rows));
    // Brings the button in line with the new captions without depending on a selection signal.
    offerFix();
}

// Rows are selected whole and one at a time, so at most one index comes back. Callers must test
// for -1 before using the result as an index.
int CheckReport::currentRow() const
{
    const auto selected = table_->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void CheckReport::offerFix()
{
    const int row = currentRow();
    const bool offered = row >= 0 && !fixCaptions_[row].empty();
    fix_->setText(offered ? QString::fromStdString(fixCaptions_[row]) : kNoFix);
    fix_->setEnabled(offered);
}

} // namespace fphost
