/*
 * Shows the text of one page in a Scintilla editor, with a design view below it or a rendered
 * preview in its place, and gives add-ins an object model of the same page. The editor shares its
 * text with the page document, so edits made here, in the design or by an add-in land in one text
 * with one undo history. Offsets are bytes of UTF-8 except where a name says characters. Replacing
 * the page resets the editor through pageReplaced, and setView then chooses the widget on top.
 * Add-in objects remember the generation of their page and raise an error once it has changed.
 */
#include "host/window/page_editor.h"

#include "host/page/editor_accessibility.h"
#include "host/preview/design_view.h"
#include "host/preview/page_preview.h"
#include "host/page/text_edits.h"
#include "platform/errors.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace fphost {

namespace {

constexpr const char* kPageClosed = "The page is no longer open.";
constexpr const char* kNotPastable = "Text can be pasted only into an HTML page in the Normal, Design or Split view.";
constexpr const char* kNoSuggestions = "(no spelling suggestions)";
// The context menu offers at most this many of the dictionary's suggestions.
constexpr std::size_t kMostSuggestions = 8;

// A page document stays tied to the page that was open when it was taken.
class PageRef {
public:
    // The generation is compared at each later use: a reference taken at generation 3 stops
    // working when the page reaches 4, although the editor is still the same one.
    PageRef(PageEditor* editor, unsigned generation) : editor_(editor), generation_(generation) {}
    // The range, selection and document objects reach the page through here, so one left over from
    // a closed page raises instead of touching the page open now.
    PageEditor& editor() const
    {
        if (!isOpen())
            throw fp::HostError(kPageClosed);
        return *editor_;
    }
    // The pointer is tested first, because the editor may be gone by the time an add-in uses an
    // object it kept.
    bool isOpen() const { return editor_ && editor_->page().isOpen() && editor_->page().generation() == generation_; }

private:
    // Becomes null by itself when the widget is destroyed; a plain pointer would dangle in objects
    // that outlive it.
    QPointer<PageEditor> editor_;
    unsigned generation_;
};

// A stretch of the page held as two byte offsets. This object's own calls move them; edits made
// elsewhere in the page do not.
class PageTextRange final : public fp::TextRange {
public:
    PageTextRange(PageRef page, std::size_t start, std::size_t end) : page_(page), start_(start), end_(end) {}
    std::string htmlText() const override
    {
        const std::string text = page_.editor().page().text();
        // The text may have become shorter since the range was made. A range of 10 to 20 over 15
        // bytes gives bytes 10 to 15; over 5 bytes it gives an empty string, where substr with a
        // start of 10 would throw.
        const auto start = std::min(start_, text.size());
        return text.substr(start, std::min(end_, text.size()) - start);
    }
    void pasteHTML(const std::string& html) override
    {
        auto& editor = page_.editor();
        if (!editor.takesPastedHtml())
            throw fp::HostError(kNotPastable);
        editor.pasteBytes(start_, end_, html);
        // The range collapses to the point after the new HTML, so a second paste follows the
        // first: 7 bytes pasted at 10 leave both ends at 17.
        start_ = end_ = start_ + html.size();
    }
    void replaceParts(const std::vector<fp::TextEdit>& edits) override
    {
        auto& editor = page_.editor();
        if (!editor.takesPastedHtml())
            throw fp::HostError(kNotPastable);
        // The edits count from the start of the range, so they are checked against the range's own
        // text, before they are shifted and before the page changes.
        checkEdits(htmlText(), edits);
        editor.replaceParts(editsShifted(edits, start_));
        // The start stays and the end follows the change in length. For a range of 100 to 150 with
        // one inner edit that puts 10 bytes in place of 3, the end within the range goes from 50
        // to 57, so end_ becomes 157.
        end_ = positionAfterEdits(end_ - start_, edits) + start_;
    }
    std::size_t pageOffset() const override { return start_; }
    void select(std::size_t start, std::size_t end) override
    {
        auto& editor = page_.editor();
        // An edit with no text serves only to put the two bounds through the same check as
        // replaceParts; nothing is deleted.
        checkEdits(htmlText(), {{start, end, {}}});
        editor.selectBytes(start_ + start, start_ + end);
        // Both new ends count from the old start, so end_ must be set before start_ moves. In a
        // range of 100 to 150, select(5, 8) gives 105 to 108; the other order would put the end at
        // 113.
        end_ = start_ + end;
        start_ += start;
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

// Holds no offsets of its own: the selection is read from the editor when a range is asked for.
class PageSelection final : public fp::Selection {
public:
    explicit PageSelection(PageRef page) : page_(page) {}
    std::shared_ptr<fp::Object> createRange() override
    {
        auto& editor = page_.editor();
        if (!editor.takesPastedHtml())
            return std::make_shared<PreviewRange>();
        // The range keeps the offsets of this moment and does not follow the author's later
        // selections.
        const auto [start, end] = editor.selectionBytes();
        return std::make_shared<PageTextRange>(page_, start, end);
    }

private:
    PageRef page_;
};

class PageHtmlDocument final : public fp::HtmlDocument {
public:
    // Calling url() here stores an address while the page is open, so there is one to give even if
    // the page closes before an add-in first asks.
    PageHtmlDocument(PageRef page, std::string webUrl) : page_(page), webUrl_(std::move(webUrl)) { url(); }
    // A Save As moves the page: while it is open, its address is where it is kept now; once
    // closed, the last address this object gave.
    std::string url() const override
    {
        // Tested first because editor() would raise on a closed page, and the address must still
        // be answered then.
        if (page_.isOpen())
            url_ = webUrl_ + "/" + page_.editor().page().relativePath();
        return url_;
    }
    std::shared_ptr<fp::Selection> selection() override
    {
        // Called only for its error: a closed page raises here rather than later in createRange.
        page_.editor();
        return std::make_shared<PageSelection>(page_);
    }
    std::shared_ptr<fp::TextRange> createTextRange() override
    {
        // The end is the page's length in bytes now; text added later by others is not taken in.
        return std::make_shared<PageTextRange>(page_, 0, page_.editor().page().byteLength());
    }

private:
    PageRef page_;
    std::string webUrl_;
    // Mutable because url(), a const method, stores the last address it gave.
    mutable std::string url_;
};

} // namespace

PageEditor::PageEditor(QWidget* parent)
    : QWidget(parent), page_(new PageDocument(this)), stack_(new QStackedWidget(this)),
      split_(new QSplitter(Qt::Vertical, stack_)), editor_(new QsciScintilla(split_))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    // The source goes into the splitter first, so the design, added when it is first needed, comes
    // below it.
    split_->addWidget(editor_);
    stack_->addWidget(split_);
    // The view shows the page's own text: the lexer and its styles go with that text.
    editor_->setDocument(page_->sharedText());
    // Makes Scintilla treat the text as UTF-8, so that its positions are the byte offsets used
    // throughout this class.
    editor_->setUtf8(true);
    quietenEditorForAssistiveTools(*editor_);
    quietenColouringBookkeeping(*editor_);
    editor_->setMarginLineNumbers(0, true);
    // The width is measured from this sample of five digits, so line numbers up to 99999 fit.
    editor_->setMarginWidth(0, QStringLiteral("00000"));
    editor_->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, kSpellingIndicator, QsciScintilla::INDIC_SQUIGGLE);
    editor_->SendScintilla(QsciScintilla::SCI_INDICSETFORE, kSpellingIndicator, QColor(Qt::red));
    // Context menu events arrive at the viewport of the scroll area, so the filter has to sit
    // there and not on the editor itself.
    editor_->viewport()->installEventFilter(this);
    // Stays disabled until pageReplaced finds a page open.
    editor_->setEnabled(false);
    connect(page_, &PageDocument::modificationChanged, this, &PageEditor::pageStateChanged);
    connect(page_, &PageDocument::replaced, this, &PageEditor::pageReplaced);
    connect(page_, &PageDocument::keepingChanged, this, &PageEditor::pageStateChanged);
    connect(&page_->spelling(), &PageSpellCheck::failed, this, &PageEditor::spellingFailed);
}

bool PageEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != editor_->viewport() || event->type() != QEvent::ContextMenu)
        return QWidget::eventFilter(watched, event);
    const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    const long at = editor_->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINTCLOSE,
        static_cast<unsigned long>(menuEvent->pos().x()), static_cast<long>(menuEvent->pos().y()));
    // The position is negative when the click is not close to any text; the start of the selection
    // then stands in for it.
    const auto offset = at >= 0 ? static_cast<std::size_t>(at) : selectionBytes().first;
    // The menu belongs to this function and is deleted once exec returns, after the chosen action
    // has run.
    std::unique_ptr<QMenu> menu(contextMenuAt(offset));
    menu->exec(menuEvent->globalPos());
    // Taking the event keeps the editor from opening its own menu as well.
    return true;
}

// Puts the spelling suggestions above the editor's standard entries. The caller owns the menu
// returned.
QMenu* PageEditor::contextMenuAt(std::size_t offset)
{
    QMenu* menu = editor_->createStandardContextMenu();
    std::optional<SpelledWord> word;
    std::vector<std::string> offered;
    try {
        word = page_->isOpen() ? page_->spelling().misspellingAt(offset) : std::nullopt;
        if (word)
            offered = page_->spelling().suggestions(*word);
    } catch (const fp::Error& e) {
        // A failed spelling check still leaves a usable menu. If the word was found and only its
        // suggestions failed, the menu goes on to show the entry for no suggestions.
        emit spellingFailed(QString::fromStdString(e.what()));
    }
    if (!word)
        return menu;
    // Each suggestion is inserted before this entry, which keeps the dictionary's order from the
    // top. For an empty menu this is null, and inserting before null appends.
    QAction* first = menu->actions().value(0);
    // The minimum matters because resize can also lengthen: 12 suggestions become 8, but 3 must
    // stay 3 and not gain five empty entries.
    offered.resize(std::min(offered.size(), kMostSuggestions));
    for (const auto& suggestion : offered) {
        auto* action = new QAction(QString::fromStdString(suggestion), menu);
        // The open menu runs its own event loop, in which the page can be closed or replaced. The
        // word's offsets would then point into another text, so the generation is captured and
        // compared before replacing.
        connect(action, &QAction::triggered, this, [this, word = *word, suggestion, generation = page_->generation()] {
            if (page_->generation() == generation)
                page_->replaceBytes(word.start, word.end, suggestion);
        });
        menu->insertAction(first, action);
    }
    if (offered.empty()) {
        auto* none = new QAction(kNoSuggestions, menu);
        none->setEnabled(false);
        menu->insertAction(first, none);
    }
    menu->insertSeparator(first);
    return menu;
}

// What was shown of the page before goes: the caret to the start, the Normal view.
void PageEditor::pageReplaced()
{
    editor_->SendScintilla(QsciScintilla::SCI_GOTOPOS, 0UL);
    // Coloured whole now, once: else the first view into the middle of a page of megabytes
    // waits while the colouring runs there from the start, a tenth of a second and more.
    // The colouring and its fonts are made with the first page (the host starts without them),
    // and a lexer given to a text colours all of it there and then.
    if (editor_->lexer())
        editor_->SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
    else if (page_->isOpen())
        editor_->setLexer(new QsciLexerHTML(editor_));
    editor_->setEnabled(page_->isOpen());
    // The views are emptied only on closing. An opened page reaches them when they are next shown.
    if (preview_ && !page_->isOpen())
        preview_->clearPage();
    if (design_ && !page_->isOpen())
        design_->clearPage();
    // Normal hides the design, and a later switch to Design or Split loads the page because it
    // finds the design hidden.
    setView(PageView::Normal);
    emit pageStateChanged();
}

// Makes the preview on the first call and passes its signals on as the editor's own. Code that
// must not create it tests preview_ instead, as pageReplaced does.
PagePreview& PageEditor::preview()
{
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

DesignView& PageEditor::design()
{
    if (!design_) {
        // The design view works on the page only through these functions, so its edits and its
        // undo and redo act on the source's text and history.
        DesignSource source{
            [this] { return page_->text(); },
            [this] { return selectionBytes(); },
            [this](std::size_t anchor, std::size_t caret) {
                // The anchor may lie after the caret, so a selection made backwards in the design
                // stays backwards in the source.
                editor_->SendScintilla(QsciScintilla::SCI_SETSEL, anchor, static_cast<long>(caret));
                if (editor_->isVisible())
                    editor_->SendScintilla(QsciScintilla::SCI_SCROLLCARET);
            },
            [this](std::size_t start, std::size_t end, const std::string& text) { replaceBytes(start, end, text); },
            [this](bool redo) { redo ? editor_->redo() : editor_->undo(); },
        };
        design_ = new DesignView(std::move(source), split_);
        split_->addWidget(design_);
        // The editor tells of an edit before it is made (see editor_accessibility); the design
        // renders the text a moment later.
        connect(editor_, &QsciScintilla::SCN_MODIFIED, design_, [this](int, int modification) {
            if (modification & (QsciScintilla::SC_MOD_BEFOREINSERT | QsciScintilla::SC_MOD_BEFOREDELETE))
                design_->sourceChanged();
        });
        // Caret and selection moves are reported here even when the text is unchanged; other
        // updates, such as scrolling, are filtered out.
        connect(editor_, &QsciScintilla::SCN_UPDATEUI, design_, [this](int updated) {
            if (updated & QsciScintilla::SC_UPDATE_SELECTION)
                design_->sourceSelectionChanged();
        });
    }
    return *design_;
}

// Normal shows the source alone, Design the design alone, Split both.
void PageEditor::showSourceAndDesign()
{
    const bool designs = page_->isOpen() && (view_ == PageView::Design || view_ == PageView::Split);
    // With no page open the source is shown even in the Design view, so the splitter is not left
    // blank.
    editor_->setVisible(view_ != PageView::Design || !page_->isOpen());
    // A design already on screen keeps its page, so going from Design to Split does not load it
    // again. Coming back from the preview does, since the stack hides the splitter meanwhile.
    if (designs && (!design_ || !design_->isVisible()))
        design().showPage(page_->address(), page_->relativePath());
    if (design_)
        design_->setVisible(designs);
    if (designs && view_ == PageView::Split) {
        // A splitter not yet laid out can have a height of 0, and a size of 0 would collapse both
        // parts. The sizes act as proportions, so 1 and 1 still share the space equally.
        const int half = std::max(1, split_->height() / 2);
        split_->setSizes({half, half});
    }
    // In the split the source's caret line stays marked while the design has the focus.
    editor_->setCaretLineVisible(designs && view_ == PageView::Split);
    editor_->SendScintilla(QsciScintilla::SCI_SETCARETLINEVISIBLEALWAYS, designs && view_ == PageView::Split);
    stack_->setCurrentWidget(split_);
    // Only in Design, where the source that might hold the focus is hidden; in Split the focus
    // stays where it is.
    if (designs && view_ == PageView::Design && design_->engineView())
        design_->engineView()->setFocus();
}

// A preview asked for while the widget is hidden is only marked as pending, and showEvent renders
// it later. Until then, or when no page is open, the splitter stays on top.
void PageEditor::setView(PageView view)
{
    // Set before the branches, because showSourceAndDesign reads it.
    view_ = view;
    previewPending_ = view == PageView::Preview && page_->isOpen();
    if (previewPending_ && isVisible())
        renderPreview();
    else if (view != PageView::Preview)
        showSourceAndDesign();
    else
        stack_->setCurrentWidget(split_);
    emit pageStateChanged();
}

void PageEditor::renderPreview()
{
    previewPending_ = false;
    // Renders the text as it stands in the editor, so unsaved edits show. The call to preview()
    // also sets preview_, which the next line needs.
    preview().showPage(page_->text(), page_->address(), page_->relativePath());
    stack_->setCurrentWidget(preview_);
}

void PageEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page put in the Preview view while hidden is rendered when it is first seen.
    if (previewPending_)
        renderPreview();
}

PagePreview* PageEditor::shownPreview() const
{
    // While rendering is pending, preview_ may not exist yet or may still hold what it showed
    // before.
    return page_->isOpen() && view_ == PageView::Preview && !previewPending_ ? preview_ : nullptr;
}

DesignView* PageEditor::shownDesign() const
{
    return page_->isOpen() && (view_ == PageView::Design || view_ == PageView::Split) ? design_ : nullptr;
}

void PageEditor::selectChars(std::size_t start, std::size_t end)
{
    const auto current = page_->textView();
    // Characters become bytes here, and ends given in reverse are put in order. In "é<b>",
    // characters 1 to 2 are bytes 2 to 3, since é takes two bytes.
    const auto from = byteOffsetOfChar(current, std::min(start, end));
    const auto to = byteOffsetOfChar(current, std::max(start, end));
    editor_->SendScintilla(QsciScintilla::SCI_SETSEL, from, static_cast<long>(to));
}

void PageEditor::selectBytes(std::size_t start, std::size_t end)
{
    editor_->SendScintilla(QsciScintilla::SCI_SETSEL, start, static_cast<long>(end));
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
    // A successful search moves the target onto the match. For "<body>" found at 10, the caret
    // goes to 16 when placed after it and to 10 when placed before it.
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
    const auto current = page_->textView();
    return {charIndexOfByte(current, start), charIndexOfByte(current, end)};
}

// The caret's line and column, both from 0. The column counts characters, not bytes or screen
// width: after "é" it is 1, and a tab counts as one.
std::pair<std::size_t, std::size_t> PageEditor::caretPlace() const
{
    const auto caret = editor_->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    const auto line = editor_->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    const auto lineStart =
        editor_->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const auto column =
        editor_->SendScintilla(QsciScintilla::SCI_COUNTCHARACTERS, static_cast<unsigned long>(lineStart), caret);
    return {static_cast<std::size_t>(line), static_cast<std::size_t>(column)};
}

std::size_t PageEditor::firstLineShown() const
{
    const auto shown = editor_->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    return static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE, shown));
}

void PageEditor::replaceBytes(std::size_t start, std::size_t end, const std::string& replacement)
{
    // Worked out before the edit changes the length. In a text of 20 bytes a start of 25 counts as
    // 20, so a replacement of 4 bytes puts the caret at 24.
    const auto at = std::min(start, page_->byteLength());
    page_->replaceBytes(start, end, replacement);
    editor_->SendScintilla(QsciScintilla::SCI_GOTOPOS, at + replacement.size());
}

void PageEditor::replaceParts(const std::vector<fp::TextEdit>& edits)
{
    // Anchor and caret are read separately, not as start and end, so a backward selection keeps
    // its direction. Both are read before the edit, since the editor moves them during it.
    const auto anchor = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETANCHOR));
    const auto caret = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS));
    page_->replaceParts(edits);
    // The editor moves a position inside a replaced part to the part's start; ours go to its
    // end. Neither call scrolls, and the editor keeps its first line shown on the same text
    // when lines come or go above it: the view stays where the author had it.
    editor_->SendScintilla(QsciScintilla::SCI_SETANCHOR, positionAfterEdits(anchor, edits));
    editor_->SendScintilla(QsciScintilla::SCI_SETCURRENTPOS, positionAfterEdits(caret, edits));
}

// Asked again at each paste, because the view and the page's name can change while an add-in holds
// a range.
bool PageEditor::takesPastedHtml() const
{
    return page_->isOpen() && view_ != PageView::Preview && isHtmlPageName(page_->relativePath());
}

void PageEditor::pasteBytes(std::size_t start, std::size_t end, const std::string& html)
{
    replaceBytes(start, end, html);
    // The signal counts characters, so "é" is reported as 1 although it adds two bytes.
    // replaceParts does not raise it.
    emit pasted(QString::fromStdString(page_->relativePath()), static_cast<qsizetype>(charCount(html)));
}

// Returns where the first match begins, or a negative number when there is none. On success the
// target becomes the match, and callers read its end from there.
long PageEditor::searchBytes(std::size_t from, std::size_t to, const std::string& needle) const
{
    editor_->SendScintilla(QsciScintilla::SCI_SETTARGETSTART, from);
    editor_->SendScintilla(QsciScintilla::SCI_SETTARGETEND, to);
    return editor_->SendScintilla(QsciScintilla::SCI_SEARCHINTARGET, needle.size(), needle.data());
}

void PageEditor::setSearchCase(bool matchCase) const
{
    // The flags stay in the editor until set again, so each search sets them first. With 0 the
    // needle is matched literally, ignoring case.
    editor_->SendScintilla(QsciScintilla::SCI_SETSEARCHFLAGS, matchCase ? QsciScintilla::SCFIND_MATCHCASE : 0);
}

bool PageEditor::findNext(const std::string& needle, bool matchCase)
{
    if (!page_->isOpen() || needle.empty())
        return false;
    setSearchCase(matchCase);
    const auto length = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    // Starting after the selection makes repeated calls move on instead of finding the selected
    // occurrence again.
    const auto after = selectionBytes().second;
    long found = searchBytes(after, length, needle);
    // The second pass covers the text up to the end of the selection, so a sole occurrence is
    // found again. In "ab ab" with bytes 3 to 5 selected, nothing follows 5, and the second pass
    // finds 0.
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
    // The match must fill the whole selection: with "cats" selected, "cat" matches at the start
    // but ends one byte early, so the answer is false.
    return searchBytes(start, end, needle) == static_cast<long>(start) &&
           static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETTARGETEND)) == end;
}

bool PageEditor::replaceNext(const std::string& needle, const std::string& replacement, bool matchCase)
{
    if (!page_->isOpen() || needle.empty())
        return false;
    // A selection that is not an occurrence is left alone, so the first call may only find and the
    // next one replaces.
    if (selectionMatches(needle, matchCase)) {
        const auto [start, end] = selectionBytes();
        // The caret lands after the replacement, so the search that follows does not start inside
        // the new text.
        replaceBytes(start, end, replacement);
    }
    // True means that another occurrence is now selected, not that one was replaced.
    return findNext(needle, matchCase);
}

std::size_t PageEditor::replaceAll(const std::string& needle, const std::string& replacement, bool matchCase)
{
    if (!page_->isOpen() || needle.empty())
        return 0;
    setSearchCase(matchCase);
    std::size_t count = 0;
    std::size_t from = 0;
    editor_->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
    for (;;) {
        // Read again on each round, because every replacement can change the length.
        const auto length = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETLENGTH));
        if (searchBytes(from, length, needle) < 0)
            break;
        editor_->SendScintilla(QsciScintilla::SCI_REPLACETARGET, replacement.size(), replacement.data());
        // The search goes on after the new text; otherwise a replacement containing the needle
        // would be matched forever. Replacing "a" with "aa" in "aba" gives "aabaa" and a count of
        // 2.
        from = static_cast<std::size_t>(editor_->SendScintilla(QsciScintilla::SCI_GETTARGETEND));
        ++count;
    }
    // The loop leaves only by its break, so the undo group opened above is closed here even when
    // nothing was found.
    editor_->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
    return count;
}

std::shared_ptr<fp::HtmlDocument> PageEditor::document(const std::string& webUrl)
{
    if (!page_->isOpen())
        return nullptr;
    // Each call makes a new object tied to the page now open; after a close or another open, the
    // caller has to ask again.
    return std::make_shared<PageHtmlDocument>(PageRef(this, page_->generation()), webUrl);
}

} // namespace fphost
