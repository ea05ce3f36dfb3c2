#pragma once
// One open page of the web: where it is kept, its encoding, and its text with its undo history,
// apart from the views that show it. Several views share the one text: an edit made in one is
// seen in all, and one undo history covers them.
#include "host/webs/page_store.h"
#include "host/page/page_text.h"
#include "host/page/page_spelling.h"
#include "platform/objectmodel.h"

#include <QObject>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QsciDocument;
class QsciScintilla;

namespace fphost {

// The editor tells no more of the colouring's own bookkeeping (each line's lexer state, its
// fold level): nothing here reads it, and a page of thousands of lines is coloured without a
// signal for each line.
void quietenColouringBookkeeping(QsciScintilla& editor);

// Reads a page from its store; raises fp::HostError naming the page.
std::string readPage(PageStore& store, const std::string& relativePath);

class PageDocument : public QObject {
    Q_OBJECT
public:
    explicit PageDocument(QObject* parent = nullptr);
    ~PageDocument() override;

    // Opens the page, its undo history empty; raises fp::HostError.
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
    // Keeps the edits for the next save to write over the page as its store holds it now (after a
    // save refused for a change made there since); raises fp::Error.
    void takeStoredAsRead();
    // Writes the page to another store, which it is then kept in under the new path.
    void saveAs(std::unique_ptr<PageStore> store, const std::string& relativePath);
    // Keeps the page in this encoding from the next save on (a new page of a Windows-1252 web).
    void setEncoding(PageEncoding encoding);

    bool isOpen() const { return open_; }
    bool isModified() const;
    const std::string& relativePath() const { return relativePath_; }
    // Where a browser opens the page.
    std::string address() const { return store_ ? store_->address() : std::string(); }
    PageEncoding encoding() const { return encoding_; }
    // Identifies the page now open; a new value after every open, reload and close.
    unsigned generation() const { return generation_; }

    // The bytes a save writes; raises fp::HostError naming the page when its encoding cannot hold
    // its text.
    std::string encodedText() const;
    // The page text as it stands, UTF-8.
    std::string text() const;
    // The same without a copy; valid until the next edit.
    std::string_view textView() const;
    std::size_t byteLength() const;
    // The number of characters (code points) of the text.
    std::size_t charLength() const;
    // Replaces bytes [start, end), clamped to the text, with `text` as one undoable edit.
    void replaceBytes(std::size_t start, std::size_t end, const std::string& text);
    // Replaces these byte ranges of the text (see fp::TextRange::replaceParts) as one undoable
    // edit; raises fp::HostError, changing nothing, when they do not fit the text.
    void replaceParts(const std::vector<fp::TextEdit>& edits);

    // The text and its undo history, for a view to show and edit.
    QsciDocument sharedText() const;
    // The spell check of the text.
    PageSpellCheck& spelling() const { return *spelling_; }

signals:
    // Another page was opened, the page read again, or closed: what was taken of the page
    // before (offsets, ranges) no longer applies.
    void replaced();
    void modificationChanged(bool modified);
    // Where or how the page is kept changed: saved under another path, or kept in another encoding.
    void keepingChanged();

private:
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    void show(const std::string& bytes);
    void startNewGeneration();

    // Scintilla's text is reached only through an editor: this one is never shown.
    std::unique_ptr<QsciScintilla> buffer_;
    std::unique_ptr<PageSpellCheck> spelling_;
    bool open_ = false;
    std::unique_ptr<PageStore> store_;
    std::string relativePath_;
    PageEncoding encoding_ = PageEncoding::Utf8;
    unsigned generation_ = 0;
};

} // namespace fphost
