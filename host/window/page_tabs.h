#pragma once
// The open pages as tabs, one page editor each. There is always a current editor: with no page
// open it is an empty one, and the tab bar is hidden. The first is made when first asked for: until
// then the tabs show the empty editor's look without the editor.
#include "host/window/page_editor.h"

#include <QTabWidget>

#include <string>
#include <vector>

namespace fphost {

class PageTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit PageTabs(QWidget* parent = nullptr);

    PageEditor& current();
    // The current editor, or nullptr before the first is made.
    PageEditor* currentIfMade() const;
    // The editors that hold a page, in the tabs' order.
    std::vector<PageEditor*> openPages() const;
    // The editor of the page open at `relativePath`, or nullptr.
    PageEditor* editorOf(const std::string& relativePath) const;
    // Where a page being opened goes: the current editor while it holds none, else a new tab,
    // made current.
    PageEditor& editorForPage();
    void select(PageEditor& editor);
    // Takes away the tab of an editor whose page was closed; the last editor stays, empty.
    void removeClosed(PageEditor& editor);
    void selectNext(int step);
    // Long lines wrap at word boundaries in every tab, and in those opened after.
    void setWordWrap(bool wrap);
    bool wordWrap() const { return wordWrap_; }

signals:
    // A page of any tab was opened or closed, its modified state or view changed, or another
    // tab became current.
    void pagesChanged();
    // The caret of a tab's source view moved.
    void caretMoved();
    // The author asked to close this tab (its close button, a middle click).
    void closeRequested(PageEditor* editor);
    // As PageEditor's, from whichever tab.
    void pasted(const QString& relativePath, qsizetype characters);
    void pageRequested(const QString& relativePath);
    void addressRequested(const QString& address);
    void navigationRefused(const QString& message);
    void submissionShown(const QString& text);
    void spellingFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PageEditor& addEditor();
    PageEditor* editorAt(int index) const;
    // Every editor made, in the tabs' order.
    std::vector<PageEditor*> editors() const;
    void showTabs();

    bool wordWrap_ = false;
};

} // namespace fphost
