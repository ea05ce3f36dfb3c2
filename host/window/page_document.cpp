/*
 * Holds a page in a Scintilla editor: the bytes come from a store, are decoded to UTF-8 and edited
 * there, and a save encodes them again and writes them to the same store. Positions are byte
 * offsets into the editor's text, converted where callers count in characters. Add-ins get
 * documents, selections and ranges tied to a generation number that open, reload and close move
 * on, so that what was taken of an earlier page raises an error. Searches and replacements share
 * the editor's one target range and its search flags, so the order of those calls matters.
 */
#include "host/window/page_document.h"

#include "host/preview/page_preview.h"
#include "host/window/editor_accessibility.h"
#include "host/page/text_edits.h"
#include "host/webs/web_disk.h"
#include "platform/ansi.h"
#include "platform/errors.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace fphost {

namespace {

constexpr const char* kPageClosed = "The page is no longer open.";
constexpr const char* kNotPastable = "Text can be pasted only into an HTML page in the Normal view.";

// A page document stays tied to the page that was open when it was taken.
class PageRef {
public:
    PageRef(PageEditor* editor, unsigned generation) : editor_(editor), generation_(generation) {}
    PageEditor& editor() const
    {
        // The QPointer turns null when the editor is destroyed, so an add-in that still holds a
        // range gets this error and no dangling pointer. The generation tells apart two pages
        // shown one after the other in the same editor: a range taken at generation 3 fails once
        // the editor is at 4.
        if (!editor_ || !editor_->isOpen() || editor_->generation() != generation_)
            throw fp::HostError(kPageClosed);
        return *editor_;
    }

private:
    QPointer<PageEditor> editor_;
    unsigned generation_;
};

// A stretch of the page, kept as two byte offsets. Its own pastes and part edits move them; edits
// made elsewhere do not, so reading fits them to the text as it is now.
class PageTextRange final : public fp::TextRange {
public:
    PageTextRange(PageRef page, std::size_t start, std::size_t end) : page_(page), start_(start), end_(end) {}
    std::string htmlText() const override
    {
        const std::string text = page_.editor().text();
        // substr throws for a start beyond the text. With a range of 50 to 60 and a text cut down
        // to 40 bytes, both ends come to 40 and the result is empty.
        const auto start = std::min(start_, text.size());
        return text.substr(start, std::min(end_, text.size()) - start);
    }
    void pasteHTML(const std::string& html) override
    {
        auto& editor = page_.editor();
        // Asked at each paste and not when the range was made, since the view may have changed in
        // between.
        if (!editor.takesPastedHtml())
            throw fp::HostError(kNotPastable);
        editor.pasteBytes(start_, end_, html);
        // The range ends up empty behind the pasted text, so that a further paste follows it: 8
        // bytes pasted at 3 leave both ends at 11.
        start_ = end_ = start_ + html.size();
    }
    void replaceParts(const std::vector<fp::TextEdit>& edits) override
    {
        auto& editor = page_.editor();
        if (!editor.takesPastedHtml())
            throw fp::HostError(kNotPastable);
        // The edits count from the range's start, so they are checked against the range's own
        // text, and before the page is touched.
        checkEdits(htmlText(), edits);
        // The editor counts from the start of the page: in a range that starts at 10, an edit at 2
        // goes to 12.
        editor.replaceParts(editsShifted(edits, start_));
        // The start stays, and the end moves by what the edits add or take away: a range of 10 to
        // 20 whose edits add 3 bytes ends at 23.
        end_ = positionAfterEdits(end_ - start_, edits) + start_;
    }

private:
    PageRef page_;
    std::size_t start_;
    std::size_t end_;
};

// What the selection gives in the Preview view, and on a page that is not HTML: a range
// that holds no text.
class PreviewRange final : public fp::Object {
};

// Keeps no positions: each createRange asks the editor what is selected at that moment. The range
// it gives then keeps those offsets and does not follow the caret.
class PageSelection final : public fp::Selection {
public:
    explicit PageSelection(PageRef page) : page_(page) {}
    std::shared_ptr<fp::Object> createRange() override
    {
        auto& editor = page_.editor();
        // Not an error: the caller gets an object that a cast to fp::TextRange refuses, and can
        // tell from this that there is nothing to paste into.
        if (!editor.takesPastedHtml())
            return std::make_shared<PreviewRange>();
        const auto [start, end] = editor.selectionBytes();
        return std::make_shared<PageTextRange>(page_, start, end);
    }

private:
    PageRef page_;
};

// The address is stored when the document is made, so url() still answers after the page has
// closed, while the other calls raise an error.
class PageHtmlDocument final : public fp::HtmlDocument {
public:
    PageHtmlDocument(PageRef page, std::string url) : page_(page), url_(std::move(url)) {}
    std::string url() const override { return url_; }
    std::shared_ptr<fp::Selection> selection() override
    {
        // Called for its check alone: the document of a closed page fails here and not at the
        // first use of the selection.
        page_.editor();
        return std::make_shared<PageSelection>(page_);
    }
    std::shared_ptr<fp::TextRange> createTextRange() override
    {
        return std::make_shared<PageTextRange>(page_, 0, page_.editor().text().size());
    }

private:
    PageRef page_;
    std::string url_;
};

class DiskPageStore final : public PageStore {
public:
    explicit DiskPageStore(std::string path) : path_(std::move(path)) {}
    std::string read() override { return fp::readFileBytes(path_); }
    void write(const std::string& bytes) override { writeFileAtomic(path_, bytes); }
    std::string address() const override { return path_; }

private:
    std::string path_;
};

} // namespace

std::unique_ptr<PageStore> diskPageStore(const std::string& filePath)
{
    return std::make_unique<DiskPageStore>(filePath);
}

PageEditor::PageEditor(QWidget* parent)
    : QWidget(parent), stack_(new QStackedWidget(this)), editor_(new QsciScintilla(stack_))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    stack_->addWidget(editor_);
    // The widget's text is UTF-8 whatever encoding the page is kept in; the byte offsets used here
    // count in that.
    editor_->setUtf8(true);
    quietenEditorForAssistiveTools(*editor_);
    editor_->setLexer(new QsciLexerHTML(editor_));
    editor_->setMarginLineNumbers(0, true);
    // The margin takes its width from this string, which gives room for line numbers of five
    // digits.
    editor_->setMarginWidth(0, QStringLiteral("00000"));
    // Nothing can be typed until show() has put a page in.
    editor_->setEnabled(false);
    // Typing, undo and saving change the modified flag, and this passes it on, so that listeners
    // can mark and unmark the page.
    connect(editor_, &QsciScintilla::modificationChanged, this, &PageEditor::pageStateChanged);
}

void PageEditor::open(const std::string& filePath, const std::string& relativePath)
{
    open(diskPageStore(filePath), relativePath);
}

// Opening and reloading both read through here, so a failure names the page in front of the
// store's own message.
std::string readPage(PageStore& store, const std::string& relativePath)
{
    try {
        return store.read();
    } catch (const fp::Error& e) {
        throw fp::HostError("The page " + relativePath + " cannot be read: " + e.what());
    }
}

void PageEditor::open(std::unique_ptr<PageStore> store, const std::string& relativePath)
{
    // Read before the editor changes: when it fails, the page that was open stays as it was.
    const std::string bytes = readPage(*store, relativePath);
    open(std::move(store), relativePath, bytes);
}

void PageEditor::open(std::unique_ptr<PageStore> store, const std::string& relativePath, const std::string& bytes)
{
    show(bytes);
    store_ = std::move(store);
    relativePath_ = relativePath;
    open_ = true;
    // Comes last, because its signals make listeners look at the page, and the path, the store and
    // open_ have to be the new ones by then.
    startNewGeneration();
}

void PageEditor::reload()
{
    if (!open_)
        throw fp::HostError(kNoPageOpen);
    // Unsaved edits and undo steps are replaced by what the store holds. When the read fails they
    // stay, as show() is not reached.
    show(readPage(*store_, relativePath_));
    startNewGeneration();
}

// What was taken of the page before (documents, ranges) no longer applies; the Normal view shows.
void PageEditor::startNewGeneration()
{
    // Raised before the signals go out, so that a listener asking for a document gets one that
    // counts as current.
    ++generation_;
    setView(PageView::Normal);
    emit pageStateChanged();
}

void PageEditor::show(const std::string& bytes)
{
    const auto page = decodePage(bytes);
    editor_->SendScintilla(QsciScintilla::SCI_CLEARALL);
    // The length goes with the pointer, so a zero byte in the page does not cut the text short.
    editor_->SendScintilla(QsciScintilla::SCI_APPENDTEXT, page.text.size(), page.text.data());
    // A single CRLF anywhere in the page is enough for Windows line ends. The mode applies to
    // lines typed from now on and leaves those of the text as they are.
    editor_->setEolMode(page.text.find("\r\n") != std::string::npos ? QsciScintilla::EolWindows
                                                                    : QsciScintilla::EolUnix);
    // Filling the editor would otherwise be an undo step, and an undo right after opening would
    // empty the page.
    editor_->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    editor_->SendScintilla(QsciScintilla::SCI_GOTOPOS, 0UL);
    // Coloured whole now, once: else the first view into the middle of a page of megabytes
    // waits while the colouring runs there from the start, a tenth of a second and more.
    editor_->SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
    // Has to follow the append, which counts as a modification.
    editor_->setModified(false);
    editor_->setEnabled(true);
    encoding_ = page.encoding;
}

void PageEditor::close()
{
    editor_->SendScintilla(QsciScintilla::SCI_CLEARALL);
    editor_->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    editor_->setModified(false);
    editor_->setEnabled(false);
    // The preview exists once it was asked for; it is emptied and kept for the next page.
    if (preview_)
        preview_->clearPage();
    // Set before the new generation is announced, so that listeners asking for a document get
    // nullptr.
    open_ = false;
    store_.reset();
    relativePath_.clear();
    encoding_ = PageEncoding::Utf8;
    startNewGeneration();
}

void PageEditor::save()
{
    if (!open_)
        throw fp::HostError(kNoPageOpen);
    std::string bytes;
    try {
        // The whole text is encoded before anything is written, so a character the encoding lacks
        // fails while the stored page is still whole.
        bytes = encodePage(text(), encoding_);
    } catch (const fp::EncodingError& e) {
        throw fp::HostError("The page " + relativePath_ + " is kept in Windows-1252 and cannot hold its text: " +
                            e.what());
    }
    store_->write(bytes);
    // Reached when the write went through: if it throws, the page stays marked as changed.
    editor_->setModified(false);
}

bool PageEditor::isModified() const
{
    return open_ && editor_->isModified();
}

PagePreview& PageEditor::preview()
{
    // Made when first needed, so a page that is just edited does without it. Its signals are
    // connected here, once.
    if (!preview_) {
        preview_ = new PagePreview(stack_);
        stack_->addWidget(preview_);
        connect(preview_, &PagePreview::pageRequested, this, &PageEditor::pageRequested);
        connect(preview_, &PagePreview::addressRequested, this, &PageEditor::addressRequested);
        connect(preview_, &PagePreview::navigationRefused, this, &PageEditor::navigationRefused);
        connect(preview_, &PagePreview::submissionShown, this, &PageEditor::submissionShown);
    }
    return *preview_;
}

void PageEditor::setView(PageView view)
{
    view_ = view;
    // With no page open the Preview view is noted but nothing waits to be rendered, and the editor
    // stays in front.
    previewPending_ = view == PageView::Preview && open_;
    // In a hidden tab the flag stays set until showEvent; the editor is the stack's current widget
    // meanwhile.
    if (previewPending_ && isVisible())
        renderPreview();
    else
        stack_->setCurrentWidget(editor_);
    emit pageStateChanged();
}

void PageEditor::renderPreview()
{
    previewPending_ = false;
    // The text comes from the editor and not from the store, so edits not saved yet are shown. The
    // call to preview() also makes the widget that the next line brings to the front.
    preview().showPage(text(), address(), relativePath_);
    stack_->setCurrentWidget(preview_);
}

void PageEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page put in the Preview view while hidden is rendered when it is first seen.
    if (previewPending_)
        renderPreview();
}

// Gives nullptr while the rendering still waits, as the preview then holds an earlier state or
// does not exist yet.
PagePreview* PageEditor::shownPreview() const
{
    return open_ && view_ == PageView::Preview && !previewPending_ ? preview_ : nullptr;
}

std::string PageEditor::text() const
{
    const auto length = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    // Scintilla ends the text it copies with a zero byte, so the buffer is one byte longer and is
    // cut afterwards: 11 bytes of text need 12.
    std::string bytes(length + 1, '\0');
    editor_->SendScintilla(QsciScintilla::SCI_GETTEXT, length + 1, bytes.data());
    bytes.resize(length);
    return bytes;
}

std::string_view PageEditor::textView() const
{
    // The editor's own buffer, made contiguous: no copy of a large page for each request.
    const auto length = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    // The view points into the editor's own memory and ends with the next change of the text, so
    // callers use it before they edit.
    const auto* bytes = reinterpret_cast<const char*>(editor_->SendScintilla(QsciScintilla::SCI_GETCHARACTERPOINTER));
    return {bytes, length};
}

std::size_t PageEditor::charLength() const
{
    return charCount(textView());
}

void PageEditor::selectChars(std::size_t start, std::size_t end)
{
    const auto current = textView();
    // The ends may come in either order. Scintilla counts bytes: in "é<p>" character 1 starts at
    // byte 2, as é takes two.
    const auto from = byteOffsetOfChar(current, std::min(start, end));
    const auto to = byteOffsetOfChar(current, std::max(start, end));
    editor_->SendScintilla(QsciScintilla::SCI_SETSEL, from, static_cast<long>(to));
}

bool PageEditor::placeCaretBy(const std::string& needle, bool after)
{
    if (needle.empty())
        return false;
    setSearchCase(true);
    const auto length = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    const long found = searchBytes(0, length, needle);
    if (found < 0)
        return false;
    // A successful search leaves the target on the match, so the target's end is the needle's end.
    // For "home" in "<p>home</p>" the caret goes to 3, or to 7 with after set.
    const auto caret = after ? editor_->SendScintilla(QsciScintilla::SCI_GETTARGETEND) : found;
    editor_->SendScintilla(QsciScintilla::SCI_SETSEL, static_cast<unsigned long>(caret), caret);
    return true;
}

std::pair<std::size_t, std::size_t> PageEditor::selectionBytes() const
{
    const auto start = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
    const auto end = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND));
    return {std::min(start, end), std::max(start, end)};
}

std::pair<std::size_t, std::size_t> PageEditor::selectionChars() const
{
    const auto [start, end] = selectionBytes();
    const auto current = textView();
    return {charIndexOfByte(current, start), charIndexOfByte(current, end)};
}

std::size_t PageEditor::firstLineShown() const
{
    const auto shown = editor_->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    return static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE, shown));
}

void PageEditor::replaceBytes(std::size_t start, std::size_t end, const std::string& replacement)
{
    const auto length = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    // The start is fitted first, as the end is then held between it and the length. In 11 bytes,
    // 20 to 5 becomes 11 to 11, an insertion at the end.
    start = std::min(start, length);
    end = std::clamp(end, start, length);
    // The removal and the insertion are grouped, so one undo takes back both.
    editor_->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
    editor_->SendScintilla(QsciScintilla::SCI_SETTARGETSTART, start);
    editor_->SendScintilla(QsciScintilla::SCI_SETTARGETEND, end);
    editor_->SendScintilla(QsciScintilla::SCI_REPLACETARGET, replacement.size(), replacement.data());
    editor_->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
    // Puts the caret behind the new text and scrolls it into view, unlike replaceParts, which
    // leaves the view alone.
    editor_->SendScintilla(QsciScintilla::SCI_GOTOPOS, start + replacement.size());
}

void PageEditor::replaceParts(const std::vector<fp::TextEdit>& edits)
{
    // All the edits are checked before the first is made, so a refused list leaves the page
    // unchanged.
    checkEdits(textView(), edits);
    // Both ends are read before the edits move them, and kept apart, so a selection made backwards
    // keeps its direction.
    const auto anchor = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETANCHOR));
    const auto caret = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS));

    // From the last part back, so that the offsets of the parts before stay true.
    editor_->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        editor_->SendScintilla(QsciScintilla::SCI_SETTARGETSTART, edit->start);
        editor_->SendScintilla(QsciScintilla::SCI_SETTARGETEND, edit->end);
        editor_->SendScintilla(QsciScintilla::SCI_REPLACETARGET, edit->text.size(), edit->text.data());
    }
    editor_->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);

    // The editor moves a position inside a replaced part to the part's start; ours go to its
    // end. Neither call scrolls, and the editor keeps its first line shown on the same text
    // when lines come or go above it: the view stays where the author had it.
    editor_->SendScintilla(QsciScintilla::SCI_SETANCHOR, positionAfterEdits(anchor, edits));
    editor_->SendScintilla(QsciScintilla::SCI_SETCURRENTPOS, positionAfterEdits(caret, edits));
}

// The one rule for whether an add-in can write to the page; ranges ask it before they paste and
// selections before they give a range. pasteBytes does not ask again.
bool PageEditor::takesPastedHtml() const
{
    return open_ && view_ == PageView::Normal && isHtmlPageName(relativePath_);
}

void PageEditor::pasteBytes(std::size_t start, std::size_t end, const std::string& html)
{
    replaceBytes(start, end, html);
    // The signal counts characters and not bytes: a pasted "é" is told as 1.
    emit pasted(QString::fromStdString(relativePath_), static_cast<qsizetype>(charCount(html)));
}

// Needs the flags from setSearchCase first, and gives -1 when nothing is found. On a match the
// target lies around it, so the caller has to use the target before it searches again.
long PageEditor::searchBytes(std::size_t from, std::size_t to, const std::string& needle) const
{
    editor_->SendScintilla(QsciScintilla::SCI_SETTARGETSTART, from);
    editor_->SendScintilla(QsciScintilla::SCI_SETTARGETEND, to);
    return editor_->SendScintilla(QsciScintilla::SCI_SEARCHINTARGET, needle.size(), needle.data());
}

void PageEditor::setSearchCase(bool matchCase) const
{
    editor_->SendScintilla(QsciScintilla::SCI_SETSEARCHFLAGS, matchCase ? QsciScintilla::SCFIND_MATCHCASE : 0);
}

bool PageEditor::findNext(const std::string& needle, bool matchCase)
{
    if (!open_ || needle.empty())
        return false;
    setSearchCase(matchCase);
    const auto length = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    // Starting behind the selection makes repeated calls step from match to match.
    const auto after = selectionBytes().second;
    // When nothing follows, the search goes on from the top. In "ab ab" with the second "ab"
    // selected, 3 to 5, the search from 5 fails and the one over 0 to 5 finds the first, at 0.
    long found = searchBytes(after, length, needle);
    if (found < 0)
        found = searchBytes(0, after, needle);
    if (found < 0)
        return false;
    const auto end = editor_->SendScintilla(QsciScintilla::SCI_GETTARGETEND);
    editor_->SendScintilla(QsciScintilla::SCI_SETSEL, static_cast<unsigned long>(found), end);
    editor_->SendScintilla(QsciScintilla::SCI_SCROLLCARET);
    return true;
}

bool PageEditor::selectionMatches(const std::string& needle, bool matchCase) const
{
    const auto [start, end] = selectionBytes();
    if (start == end)
        return false;
    setSearchCase(matchCase);
    // The match has to cover the selection exactly: with "abc" selected, the needle "ab" starts at
    // the right place but ends a byte short.
    return searchBytes(start, end, needle) == static_cast<long>(start) &&
           static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETTARGETEND)) == end;
}

bool PageEditor::replaceNext(const std::string& needle, const std::string& replacement, bool matchCase)
{
    if (!open_ || needle.empty())
        return false;
    // A match is replaced once it is selected, so a first call may just select one and the next
    // call replaces it. The result tells whether a further match was found, not whether one was
    // replaced.
    if (selectionMatches(needle, matchCase)) {
        const auto [start, end] = selectionBytes();
        // This leaves the caret behind the new text, so the search below starts after the
        // replacement and not inside it.
        replaceBytes(start, end, replacement);
    }
    return findNext(needle, matchCase);
}

std::size_t PageEditor::replaceAll(const std::string& needle, const std::string& replacement, bool matchCase)
{
    if (!open_ || needle.empty())
        return 0;
    setSearchCase(matchCase);
    std::size_t count = 0;
    std::size_t from = 0;
    // One undo step for all the replacements.
    editor_->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
    for (;;) {
        // Asked in each turn, as a replacement may have changed the length.
        const auto length = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETLENGTH));
        if (searchBytes(from, length, needle) < 0)
            break;
        editor_->SendScintilla(QsciScintilla::SCI_REPLACETARGET, replacement.size(), replacement.data());
        // After a replacement the target's end is the end of the new text. Going on from there
        // keeps a replacement that holds the needle from being found again: "a" replaced by "aa"
        // in the text "a" counts 1, goes on from 2 and stops.
        from = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETTARGETEND));
        ++count;
    }
    editor_->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
    return count;
}

std::shared_ptr<fp::HtmlDocument> PageEditor::document(const std::string& webUrl)
{
    if (!open_)
        return nullptr;
    // Tied to the present generation: the document holds until the next open, reload or close, and
    // a save does not end it.
    return std::make_shared<PageHtmlDocument>(PageRef(this, generation_), webUrl + "/" + relativePath_);
}

} // namespace fphost
