#pragma once
// The views of one page: its HTML text with a caret and a selection (Normal view), or the page
// rendered read-only (Preview view); find and replace in the text; and the page document that
// add-ins reach through the application object.
#include "host/page/page_document.h"
#include "platform/objectmodel.h"

#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMenu;
class QsciScintilla;
class QSplitter;
class QStackedWidget;

namespace fphost {

class DesignView;
class PagePreview;

// Split: the source above, the design below, both live.
enum class PageView { Normal, Design, Split, Preview };

class PageEditor : public QWidget {
    Q_OBJECT
public:
    explicit PageEditor(QWidget* parent = nullptr);

    // The page the views show; opening, saving and closing it go through it.
    PageDocument& page() const { return *page_; }

    PageView view() const { return view_; }
    void setView(PageView view);

    // Selects characters [start, end) (an empty selection is a caret), clamped to the text.
    void selectChars(std::size_t start, std::size_t end);
    // Selects bytes [start, end), which lie on character boundaries of the text.
    void selectBytes(std::size_t start, std::size_t end);
    // Puts the caret after (or before) the first occurrence of `needle`, matched exactly;
    // false when there is none.
    bool placeCaretBy(const std::string& needle, bool after);
    // The selection as byte offsets (start <= end).
    std::pair<std::size_t, std::size_t> selectionBytes() const;
    // The selection as character offsets (start <= end), and the first line shown (from 0).
    std::pair<std::size_t, std::size_t> selectionChars() const;
    std::size_t firstLineShown() const;
    // The caret's line and its column in characters, both from 0.
    std::pair<std::size_t, std::size_t> caretPlace() const;
    // Replaces bytes [start, end) with `text` as one undoable edit; the caret goes after it.
    void replaceBytes(std::size_t start, std::size_t end, const std::string& text);
    // The page's replaceParts; the caret, the selection and the first line shown keep their
    // place around the parts.
    void replaceParts(const std::vector<fp::TextEdit>& edits);
    // Whether an add-in's HTML may be pasted now: an HTML page open in a view of its text (Normal,
    // Design or Split).
    bool takesPastedHtml() const;
    // replaceBytes for an add-in's paste; raises pasted().
    void pasteBytes(std::size_t start, std::size_t end, const std::string& html);

    // Selects the next occurrence after the selection, wrapping round; false when there is none.
    bool findNext(const std::string& needle, bool matchCase);
    // Replaces the selection when it is an occurrence, then finds the next one.
    bool replaceNext(const std::string& needle, const std::string& replacement, bool matchCase);
    // Replaces every occurrence as one undoable edit; how many were replaced.
    std::size_t replaceAll(const std::string& needle, const std::string& replacement, bool matchCase);

    // The page document of the page open in the web at `webUrl`, or nullptr when no page is open.
    std::shared_ptr<fp::HtmlDocument> document(const std::string& webUrl);

    QsciScintilla* editor() const { return editor_; }
    // The source view's context menu for a byte of the text: for a misspelt word there the
    // dictionary's suggestions first, each replacing the word as one undoable edit; then the
    // editor's own commands. The caller owns the menu.
    QMenu* contextMenuAt(std::size_t offset);
    // The rendered page of the Preview view (nullptr in the Normal view, or with no page open).
    PagePreview* shownPreview() const;
    // The design view when the Design or Split view shows it, else nullptr.
    DesignView* shownDesign() const;

signals:
    // A page was opened or closed, its modified state changed, or the view changed.
    void pageStateChanged();
    // An add-in pasted this many characters of HTML into the page.
    void pasted(const QString& relativePath, qsizetype characters);
    // A link or form of the previewed page leads to another page of the web, or elsewhere.
    void pageRequested(const QString& relativePath);
    void addressRequested(const QString& address);
    // The previewed page went elsewhere by itself, or the author submitted a form out of the web.
    void navigationRefused(const QString& message);
    void submissionShown(const QString& text);
    // The page's spelling could not be checked.
    void spellingFailed(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pageReplaced();
    long searchBytes(std::size_t from, std::size_t to, const std::string& needle) const;
    void setSearchCase(bool matchCase) const;
    bool selectionMatches(const std::string& needle, bool matchCase) const;
    PagePreview& preview();
    void renderPreview();
    DesignView& design();
    void showSourceAndDesign();

    PageDocument* page_;
    QStackedWidget* stack_;
    // The source and, once first shown, the design below it.
    QSplitter* split_;
    QsciScintilla* editor_;
    DesignView* design_ = nullptr;
    // Made when first shown: the browser engine is not needed before.
    PagePreview* preview_ = nullptr;
    bool previewPending_ = false;
    PageView view_ = PageView::Normal;
};

} // namespace fphost
