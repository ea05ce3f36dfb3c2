#pragma once
// Edit > Find and Replace: a modeless dialog that finds and replaces text in the source of
// the open page.
#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace fphost {

class PageEditor;

class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    // `tell` shows the outcome of a command (the window's status bar).
    FindReplaceDialog(PageEditor& page, std::function<void(const QString&)> tell, QWidget* parent);

    // Finds the next occurrence of what the dialog holds (Find Next without the dialog).
    void findNext();

private:
    void replaceNext();
    void replaceAll();
    bool readyToSearch();

    PageEditor& page_;
    std::function<void(const QString&)> tell_;
    QLineEdit* findWhat_;
    QLineEdit* replaceWith_;
    QCheckBox* matchCase_;
};

} // namespace fphost
