#pragma once
// Edit > Find in Web: a modeless dialog that finds a text or a pattern in every text page of the
// web, lists the matches by page (line and the line's text), opens a page at a match on a
// double-click, and replaces every match in the web.
#include "host/search/web_search.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace fphost {

class MainWindow;

class FindInWebDialog : public QDialog {
    Q_OBJECT
public:
    FindInWebDialog(MainWindow& window, QWidget* parent);

    // The matches listed, as found last.
    const std::vector<PageMatches>& results() const { return results_; }

private:
    SearchOptions options() const;
    void find();
    void replaceAll();
    void showResults(std::vector<PageMatches> results);
    void openMatch(QTreeWidgetItem* item);

    MainWindow& window_;
    QLineEdit* findWhat_;
    QLineEdit* replaceWith_;
    QCheckBox* regex_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QTreeWidget* list_;
    QLabel* summary_;
    std::vector<PageMatches> results_;
};

} // namespace fphost
