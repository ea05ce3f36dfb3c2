#pragma once
// The report of Tools > Check Web, docked in the main window: a row for each thing wrong in a
// page (page, line, what is wrong, severity, who found it). A double-click asks for the row's
// place in its page; a row that offers a fix offers it by its caption.
#include "host/check/web_check.h"

#include <QDockWidget>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace fphost {

inline constexpr const char* kCheckReportTitle = "Check Web";

class CheckReport : public QDockWidget {
    Q_OBJECT
public:
    explicit CheckReport(QWidget* parent = nullptr);

    void showRows(const std::vector<CheckRow>& rows);
    QTableWidget& table() const { return *table_; }
    QPushButton& fixButton() const { return *fix_; }

signals:
    void checkRequested();
    // The row (an index into the rows shown) is to be shown in its page.
    void rowActivated(int row);
    void fixRequested(int row);

private:
    void offerFix();
    int currentRow() const;

    QTableWidget* table_;
    QLabel* summary_;
    QPushButton* fix_;
    std::vector<std::string> fixCaptions_; // by row; "" for a row with none
};

} // namespace fphost
