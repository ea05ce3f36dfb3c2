#pragma once
// The page editor: the HTML text of one page of the web with its caret and selection
// (Normal view), or the page rendered read-only (Preview view); and the page document that
// add-ins reach through the application object.
#include "host/webs/page_store.h"
#include "host/page/page_text.h"
#include "platform/objectmodel.h"

#include <QWidget>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QsciScintilla;
class QSplitter;
class QStackedWidget;

namespace fphost {

class DesignView;
class PagePreview;

// Split: the source above, the design below, both live.
enum class PageView { Normal, Design, Split, Preview };

// Reads a page from its store; raises fp::HostError naming the page.
std::string readPage(PageStore& store, const std::string& relativePath);

class PageEditor : public QWidget {
    Q_OBJECT
public:
    explicit PageEditor(QWidget* parent = nullptr);

    // Opens the page in the Normal view with the caret at 0; raises fp::HostError.
    void open(std::unique_ptr<PageStore> store, const std::string& relativePath);
    // The same with the bytes already read from the store.
    void open(std::unique_ptr<PageStore> store, const std::string& relativePath, const std::string& bytes);
    void open(const std::string& filePath, const std::string& relativePath);
    // Reads the open page again from its store, dropping the edits.
    void reload();
    // Closes the page without asking.
    void close();
    // Writes the page to its store as a whole; raises fp::Error.
    void save();

    bool isOpen() const { return open_; }
    bool isModified() const;
    const std::string& relativePath() const { return relativePath_; }
    // Where a browser opens the page.
    std::string address() const { return store_ ? store_->address() : std::string(); }
    PageEncoding encoding() const { return encoding_; }

    PageView view() const { return view_; }
    void setView(PageView view);

    // The page text as it stands, UTF-8.
    std::string text() const;
    // Selects characters [start, end) (an empty selection is a caret), clamped to the text.
    void selectChars(std::size_t start, std::size_t end);
    // Selects bytes [start, end), which lie on character boundaries of the text.
    void selectBytes(std::size_t start, std::size_t end);
    // The number of characters (code points) of the text.
    std::size_t charLength() const;
    // Puts the caret after (or before) the first occurrence of `needle`, matched exactly;
    // false when there is none.
    bool placeCaretBy(const std::string& needle, bool after);
    // The selection as byte offsets (start <= end).
    std::pair<std::size_t, std::size_t> selectionBytes() const;
    // The selection as character offsets (start <= end), and the first line shown (from 0).
    std::pair<std::size_t, std::size_t> selectionChars() const;
    std::size_t firstLineShown() const;
    // Replaces bytes [start, end) with `text` as one undoable edit; the caret goes after it.
    void replaceBytes(std::size_t start, std::size_t end, const std::string& text);
    // Replaces these byte ranges of the text (see fp::TextRange::replaceParts) as one undoable
    // edit; the caret, the selection and the first line shown keep their place around them.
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

    // Identifies the page now open; a new value after every open and close.
    unsigned generation() const { return generation_; }
    // The page document of the page open in the web at `webUrl`, or nullptr when no page is open.
    std::shared_ptr<fp::HtmlDocument> document(const std::string& webUrl);

    QsciScintilla* editor() const { return editor_; }
    // The rendered page of the Preview view (nullptr in the Normal view, or with no page open).
    PagePreview* shownPreview() const;
    // The design view when the Design or Split view shows it, else nullptr.
    DesignView* shownDesign() const;

signals:
    // A page was opened or closed, or its modified state changed.
    void pageStateChanged();
    // An add-in pasted this many characters of HTML into the page.
    void pasted(const QString& relativePath, qsizetype characters);
    // A link or form of the previewed page leads to another page of the web, or elsewhere.
    void pageRequested(const QString& relativePath);
    void addressRequested(const QString& address);
    // The previewed page went elsewhere by itself, or the author submitted a form out of the web.
    void navigationRefused(const QString& message);
    void submissionShown(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    long searchBytes(std::size_t from, std::size_t to, const std::string& needle) const;
    void setSearchCase(bool matchCase) const;
    bool selectionMatches(const std::string& needle, bool matchCase) const;
    PagePreview& preview();
    void renderPreview();
    DesignView& design();
    void showSourceAndDesign();
    std::string_view textView() const;

    QStackedWidget* stack_;
    // The source and, once first shown, the design below it.
    QSplitter* split_;
    QsciScintilla* editor_;
    DesignView* design_ = nullptr;
    // Made when first shown: the browser engine is not needed before.
    PagePreview* preview_ = nullptr;
    bool previewPending_ = false;
    void show(const std::string& bytes);
    void startNewGeneration();

    bool open_ = false;
    std::unique_ptr<PageStore> store_;
    std::string relativePath_;
    PageEncoding encoding_ = PageEncoding::Utf8;
    PageView view_ = PageView::Normal;
    unsigned generation_ = 0;
};

} // namespace fphost
