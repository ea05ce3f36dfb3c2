#pragma once
// Edit > Find and Replace: a modeless dialog that finds and replaces text in the source of
// the current page.
#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace fphost {

class PageEditor;

class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    // `page` gives the page searched (the current tab's); `tell` shows the outcome of a command
    // (the window's status bar).
    FindReplaceDialog(std::function<PageEditor&()> page, std::function<void(const QString&)> tell, QWidget* parent);

    // Finds the next occurrence of what the dialog holds (Find Next without the dialog).
    void findNext();

private:
    void replaceNext();
    void replaceAll();
    bool readyToSearch();

    std::function<PageEditor&()> page_;
    std::function<void(const QString&)> tell_;
    QLineEdit* findWhat_;
    QLineEdit* replaceWith_;
    QCheckBox* matchCase_;
};

} // namespace fphost
