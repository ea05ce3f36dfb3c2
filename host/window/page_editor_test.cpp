/*
 * Drives a real PageEditor over pages written to a temporary folder and checks the text,
 * selection, signals and underlines that result. The usual path is page(), which writes and opens
 * a file, then selectChars() to select, then range(), which asks for the selection as an add-in
 * would, and a comparison with the page's text or the saved bytes. Offsets come in two kinds:
 * selectChars() takes characters, while selectionBytes(), the Scintilla messages and the text
 * edits take bytes, so accented samples keep the two apart. The spelling tests add a background
 * check whose results show in the editor as the event loop turns, so they turn it themselves
 * before looking at underlines.
 */
#include "host/window/page_editor.h"

#include "host/webs/web_disk.h"
#include "platform/errors.h"
#include "platform/qt_test_app.h"

#include <Qsci/qsciscintilla.h>
#include <QElapsedTimer>
#include <QMenu>
#include <QThread>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace fphost {
namespace {

// No such web exists on disk: the URL is a prefix, and a document's url() is expected to be this,
// a slash and the page's relative path.
const std::string kWebUrl = "file:///home/ann/webs/shop";

// Each test gets a fresh folder and a fresh editor, so neither files nor undo history carry over
// between tests.
class PageEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep apart the folders of tests that run at the same
        // time.
        folder_ = fs::temp_directory_path() / ("fphost-page-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name, since TearDown would
        // not have run then.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    // Runs before the members are destroyed, so the editor may still have its page open when the
    // file goes.
    void TearDown() override { fs::remove_all(folder_); }

    // Opens `bytes` as the page `name` of the web and returns its path on disk. Calling it again
    // in the same test puts the new page in place of the one before.
    std::string page(const std::string& bytes, const std::string& name = "page.htm")
    {
        const auto path = (folder_ / name).string();
        // Binary mode keeps line ends and encoding bytes as given. The stream is a temporary, so
        // the file is flushed and closed at the end of this statement, before open() reads it.
        std::ofstream(path, std::ios::binary) << bytes;
        editor_.page().open(path, name);
        return path;
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The current selection as an add-in's text range, or nullptr when the view or the page gives
    // another kind of range. A page must be open: document() returns nullptr otherwise, and it is
    // dereferenced here.
    std::shared_ptr<fp::TextRange> range()
    {
        return std::dynamic_pointer_cast<fp::TextRange>(editor_.document(kWebUrl)->selection()->createRange());
    }

    // Must stay declared before editor_: a QWidget needs a running application when it is built,
    // and members are destroyed in reverse order, so the application also outlives the editor.
    fp::testing::ApplicationRunning app_;
    fs::path folder_;
    PageEditor editor_;
};

TEST_F(PageEditorTest, PasteReplacesTheSelectionOrInsertsAtTheCaretExactly)
{
    struct Case {
        const char* what;
        std::size_t start, end;
        const char* expected;
    };
    // The offsets are characters: the accent is character 6 but takes bytes 6 and 7, so character
    // 7 is byte 8. The text has 13 characters in 14 bytes, which makes 13 the very end; counting
    // bytes would split the accent or miss the end.
    const Case cases[] = {
        {"caret at the start", 0, 0, "<b>x</b>\r\n<p>caf\xC3\xA9</p>\r\n"},
        {"caret after the accent", 7, 7, "<p>caf\xC3\xA9<b>x</b>\r\n</p>\r\n"},
        {"selection replaced", 3, 7, "<p><b>x</b>\r\n</p>\r\n"},
        {"reversed selection", 7, 3, "<p><b>x</b>\r\n</p>\r\n"},
        {"at the very end", 13, 13, "<p>caf\xC3\xA9</p>\r\n<b>x</b>\r\n"},
    };
    for (const auto& c : cases) {
        // Opening the page again for each case also resets the modified state, so isModified()
        // below speaks of this paste alone.
        page("<p>caf\xC3\xA9</p>\r\n");
        editor_.selectChars(c.start, c.end);
        range()->pasteHTML("<b>x</b>\r\n");
        EXPECT_EQ(editor_.page().text(), c.expected) << c.what;
        EXPECT_TRUE(editor_.page().isModified()) << c.what;
    }
}

TEST_F(PageEditorTest, OffsetsCountCodePointsWhateverTheirLength)
{
    // Characters of one, two, three and four bytes in UTF-8, then CR, LF and "b": seven characters
    // in 13 bytes, with CR and LF counted separately.
    page("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\nb");
    EXPECT_EQ(editor_.page().charLength(), 7u);
    // The byte offset expected for each character offset. Index 4 follows the four-byte character,
    // at 6 + 4 = 10; index 8 lies past the seven characters and is clamped to the end, 13.
    const std::size_t bytes[] = {0, 1, 3, 6, 10, 11, 12, 13, 13};
    for (std::size_t index = 0; index < std::size(bytes); ++index) {
        editor_.selectChars(index, index);
        EXPECT_EQ(editor_.selectionBytes().first, bytes[index]) << index;
    }
    EXPECT_TRUE(editor_.placeCaretBy("\r\n", true));
    EXPECT_EQ(editor_.selectionBytes().first, 12u);
    EXPECT_FALSE(editor_.placeCaretBy("B", false)) << "matched exactly";
}

TEST_F(PageEditorTest, APasteIsOneUndoableEditAndLeavesTheCaretAfterIt)
{
    page("<p>Hello</p>");
    editor_.selectChars(3, 8);
    range()->pasteHTML("Bye\r\nnow");
    // "Hello" is replaced from byte 3 by eight bytes, line end included, so the caret lands at 3 +
    // 8 = 11.
    const auto [start, end] = editor_.selectionBytes();
    EXPECT_EQ(start, 11u);
    EXPECT_EQ(end, 11u);
    editor_.editor()->undo();
    EXPECT_EQ(editor_.page().text(), "<p>Hello</p>");
    // Undoing back to the text as opened also clears the modified state.
    EXPECT_FALSE(editor_.page().isModified());
}

TEST_F(PageEditorTest, ARangeReadsTheSelectedSourceAsTheEditorHoldsIt)
{
    page("<p>caf\xC3\xA9</p>\r\n<b>x</b>\r\n");
    struct Case {
        std::size_t start, end;
        const char* expected;
    };
    // The reversed pair 7, 3 reads the same as 3, 7. The last case starts at the CR after the
    // first paragraph and runs to the end, showing that line ends come back unconverted.
    const Case cases[] = {{0, 0, ""}, {3, 7, "caf\xC3\xA9"}, {7, 3, "caf\xC3\xA9"}, {11, 23, "\r\n<b>x</b>\r\n"}};
    for (const auto& c : cases) {
        editor_.selectChars(c.start, c.end);
        EXPECT_EQ(range()->htmlText(), c.expected) << c.start << "-" << c.end;
    }
    auto pasted = range();
    pasted->pasteHTML("<i>y</i>");
    EXPECT_EQ(pasted->htmlText(), "") << "after a paste the range is the caret after it";
}

TEST_F(PageEditorTest, TheWholePageRangeReadsAndReplacesThePageAsOneEdit)
{
    page("<p>caf\xC3\xA9</p>\r\n");
    auto document = editor_.document(kWebUrl);
    EXPECT_EQ(document->url(), kWebUrl + "/page.htm");
    // Made from the document and not from the selection, so it spans the page wherever the caret
    // is.
    auto whole = document->createTextRange();
    EXPECT_EQ(whole->htmlText(), "<p>caf\xC3\xA9</p>\r\n");
    whole->pasteHTML("<p>tea</p>\r\n");
    EXPECT_EQ(editor_.page().text(), "<p>tea</p>\r\n");
    editor_.editor()->undo();
    EXPECT_EQ(editor_.page().text(), "<p>caf\xC3\xA9</p>\r\n");
}

TEST_F(PageEditorTest, ReplacedPartsKeepTheSelectionAndTheViewWhereTheyWereAsOneEdit)
{
    // Forty lines, each "<p>line N id=old</p>"; the parts are the "old" of lines 2 and 30, the
    // first made three lines.
    std::string before;
    for (int line = 0; line < 40; ++line)
        before += "<p>line " + std::to_string(line) + " id=old</p>\r\n";
    page(before);
    // A small shown window holds far fewer than forty lines, so there is room to scroll and the
    // first line shown means something.
    editor_.resize(400, 200);
    editor_.setVisible(true);
    const auto partOf = [&](int line, const std::string& text) {
        // The + 3 steps over "id=", so the part covers just the three bytes of "old".
        const auto at = before.find("id=old", before.find("line " + std::to_string(line) + " ")) + 3;
        return fp::TextEdit{at, at + 3, text};
    };
    const std::vector<fp::TextEdit> edits = {partOf(2, "new\r\nand\r\nmore"), partOf(30, "longer")};
    std::string after = before;
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
        after.replace(edit->start, edit->end - edit->start, edit->text);

    const std::size_t anchor = edits[1].end + 2; // after both parts: moves by both
    const std::size_t caret = edits[0].start + 1; // inside the first: goes to its new end
    // The anchor lies after the caret, a backward selection, so the checks below also show that
    // its direction is kept. This must come before the scrolling, as SCI_SETSEL brings the caret
    // into view.
    editor_.editor()->SendScintilla(QsciScintilla::SCI_SETSEL, anchor, static_cast<long>(caret));
    editor_.editor()->SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE, 10UL);
    QObject::connect(&editor_, &PageEditor::pasted, [] { ADD_FAILURE() << "replacing parts is no paste"; });

    editor_.document(kWebUrl)->createTextRange()->replaceParts(edits);
    EXPECT_EQ(editor_.page().text(), after);
    // The new texts have 14 and 6 bytes and replace 3 each: 20 - 6 = 14 bytes of growth, all of it
    // before the anchor.
    const long grown = static_cast<long>(edits[0].text.size() + edits[1].text.size()) - 6;
    EXPECT_EQ(editor_.editor()->SendScintilla(QsciScintilla::SCI_GETANCHOR), static_cast<long>(anchor) + grown);
    EXPECT_EQ(editor_.editor()->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS),
              static_cast<long>(edits[0].start + edits[0].text.size()));
    EXPECT_EQ(editor_.editor()->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE), 12) << "the same line shown";
    EXPECT_TRUE(editor_.page().isModified());
    editor_.editor()->undo();
    EXPECT_EQ(editor_.page().text(), before) << "one undo takes both parts back";

    // This part ends before it starts, so the whole call is refused.
    EXPECT_THROW(editor_.document(kWebUrl)->createTextRange()->replaceParts({{5, 2, "x"}}), fp::HostError);
    EXPECT_EQ(editor_.page().text(), before) << "parts that do not fit change nothing";
}

TEST_F(PageEditorTest, ThePreviewViewGivesARangeThatIsNotATextRange)
{
    page("<p>Hello</p>");
    editor_.setView(PageView::Preview);
    // An add-in still gets an object in the Preview view, just not one it can paste into; the cast
    // gives nullptr for it.
    auto object = editor_.document(kWebUrl)->selection()->createRange();
    ASSERT_TRUE(object);
    EXPECT_EQ(std::dynamic_pointer_cast<fp::TextRange>(object), nullptr);
    editor_.setView(PageView::Normal);
    EXPECT_NE(range(), nullptr);
}

TEST_F(PageEditorTest, APageThatIsNotHtmlGivesNoTextRange)
{
    for (const char* name : {"items.txt", "logo.gif", "style.css"}) {
        // The same plain text goes under each name, so the GIF holds no picture data.
        page("Item1\tWidget\r\n", name);
        auto object = editor_.document(kWebUrl)->selection()->createRange();
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(std::dynamic_pointer_cast<fp::TextRange>(object), nullptr) << name;
    }
}

TEST_F(PageEditorTest, APasteTellsWhatWasPastedIntoWhichPage)
{
    page("<p>x</p>");
    QString pastedInto;
    qsizetype characters = 0;
    // The lambda refers to local variables, and the connection lasts as long as editor_, which
    // outlives them: nothing may paste after the test's body ends.
    QObject::connect(&editor_, &PageEditor::pasted, [&](const QString& path, qsizetype count) {
        pastedInto = path;
        characters = count;
    });
    range()->pasteHTML("<b>caf\xC3\xA9</b>");
    EXPECT_EQ(pastedInto.toStdString(), "page.htm");
    // Three for the opening tag, four for the word and four for the closing tag make 11
    // characters; in bytes it would be 12.
    EXPECT_EQ(characters, 11);
}

TEST_F(PageEditorTest, FindWrapsRoundAndReplaceAllIsOneUndoableEdit)
{
    page("<p>Cat cat CAT</p>");
    EXPECT_TRUE(editor_.findNext("cat", true));
    // Matching case skips "Cat" at bytes 3 to 6 and takes the second word at 7 to 10.
    EXPECT_EQ(editor_.selectionBytes(), std::make_pair(std::size_t{7}, std::size_t{10}));
    EXPECT_TRUE(editor_.findNext("cat", true)) << "finding again wraps round to the same one";
    EXPECT_EQ(editor_.selectionBytes(), std::make_pair(std::size_t{7}, std::size_t{10}));
    EXPECT_FALSE(editor_.findNext("dog", false));

    editor_.selectChars(0, 0);
    // An empty selection is no occurrence, so this call just selects "Cat"; the next one replaces
    // it and moves on.
    EXPECT_TRUE(editor_.replaceNext("cat", "dog", false)) << "the first replace only finds";
    EXPECT_EQ(editor_.page().text(), "<p>Cat cat CAT</p>");
    EXPECT_TRUE(editor_.replaceNext("cat", "dog", false));
    EXPECT_EQ(editor_.page().text(), "<p>dog cat CAT</p>");

    EXPECT_EQ(editor_.replaceAll("cat", "cats", false), 2u) << "a replacement holding the text is not found again";
    EXPECT_EQ(editor_.page().text(), "<p>dog cats cats</p>");
    editor_.editor()->undo();
    EXPECT_EQ(editor_.page().text(), "<p>dog cat CAT</p>");
    // An empty text to find counts as no occurrences, not as one at each position.
    EXPECT_EQ(editor_.replaceAll("", "x", false), 0u);
}

TEST_F(PageEditorTest, ADocumentOfAClosedPageFails)
{
    page("<p>Hello</p>");
    auto document = editor_.document(kWebUrl);
    // Both the document and a range are kept across the close, to show that they fail by
    // themselves and not just when asked for anew.
    auto kept = range();
    editor_.page().close();
    EXPECT_EQ(editor_.document(kWebUrl), nullptr);
    EXPECT_THROW(document->selection(), fp::HostError);
    EXPECT_THROW(kept->pasteHTML("x"), fp::HostError);
    // Opening a page again in the same editor must not bring the kept range back to life, or an
    // add-in would write into the wrong page.
    page("<p>Other</p>");
    EXPECT_THROW(kept->pasteHTML("x"), fp::HostError) << "a range belongs to the page it was made on";
    EXPECT_EQ(editor_.page().text(), "<p>Other</p>");
}

TEST_F(PageEditorTest, ADocumentTakenBeforeASaveAsIsThePageWhereItIsKeptNow)
{
    page("<p>Hello</p>");
    auto document = editor_.document(kWebUrl);
    const auto moved = (folder_ / "moved.htm").string();
    // The store says where the bytes go and the second argument gives the page's place in the web.
    // They differ here, so the URL can be seen to follow the latter while save() writes to the
    // former.
    editor_.page().saveAs(diskPageStore(moved), "news/moved.htm");
    EXPECT_EQ(document->url(), kWebUrl + "/news/moved.htm");
    EXPECT_EQ(document->url(), editor_.document(kWebUrl)->url());
    document->createTextRange()->pasteHTML("<p>Bye</p>");
    editor_.page().save();
    EXPECT_EQ(read(moved), "<p>Bye</p>");
}

TEST_F(PageEditorTest, SavingKeepsThePagesEncoding)
{
    const auto utf8 = page("<p>caf\xC3\xA9</p>\n");
    editor_.selectChars(0, 0);
    range()->pasteHTML("\xE2\x82\xAC");
    editor_.page().save();
    EXPECT_EQ(read(utf8), "\xE2\x82\xAC<p>caf\xC3\xA9</p>\n");
    EXPECT_FALSE(editor_.page().isModified());

    // A lone E9 byte before "<" is not valid UTF-8, so the page is taken as Windows-1252; the
    // editor still holds its text as UTF-8.
    const auto ansi = page("<p>caf\xE9</p>");
    EXPECT_EQ(editor_.page().encoding(), PageEncoding::Windows1252);
    EXPECT_EQ(editor_.page().text(), "<p>caf\xC3\xA9</p>");
    // No selection is made first: the caret of a page just opened is at its start. The euro sign
    // takes three bytes in the text but is the single byte 80 in Windows-1252.
    range()->pasteHTML("\xE2\x82\xAC");
    editor_.page().save();
    EXPECT_EQ(read(ansi), "\x80<p>caf\xE9</p>");
    // A snowman, which Windows-1252 cannot express, so the save has to fail before it touches the
    // file.
    range()->pasteHTML("\xE2\x98\x83");
    EXPECT_THROW(editor_.page().save(), fp::HostError);
    EXPECT_EQ(read(ansi), "\x80<p>caf\xE9</p>") << "a refused save leaves the file as it was";
}

TEST_F(PageEditorTest, AnUnreadablePageFailsToOpen)
{
    EXPECT_THROW(editor_.page().open((folder_ / "missing.htm").string(), "missing.htm"), fp::HostError);
    EXPECT_FALSE(editor_.page().isOpen());
}

} // namespace
} // namespace fphost

namespace fphost {
namespace {

// Adds ways to read the underlines from the editor and to compare them with the misspellings the
// page's spelling holds.
class PageSpellingTest : public PageEditorTest {
protected:
    bool underlined(std::size_t offset) const
    {
        return editor_.editor()->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, kSpellingIndicator, offset) != 0;
    }
    // Runs the event loop until the byte at `offset` is underlined (the check runs in the
    // background), for at most a few seconds.
    bool underlinedSoon(std::size_t offset) const
    {
        return turnUntil([&] { return underlined(offset); });
    }
    // The first occurrence, looked up in the text as it is now, so the offset stays right after
    // edits. The text must contain `needle`, else this is npos.
    std::size_t at(const std::string& needle) const { return editor_.page().text().find(needle); }
    // Turns the event loop, once at a time, until `done`, for at most a few seconds.
    static bool turnUntil(const std::function<bool()>& done)
    {
        // The condition is tested before each turn, so one that already holds turns no events. The
        // sleep gives the background check time to run; 2000 turns of 2 ms make at least about
        // four seconds before giving up.
        for (int turn = 0; turn < 2000 && !done(); ++turn) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        return done();
    }
    // The underlined stretches of the text, [start, end) in bytes.
    std::vector<std::pair<std::size_t, std::size_t>> underlinedStretches() const
    {
        auto* view = editor_.editor();
        const auto length = static_cast<std::size_t>(view->SendScintilla(QsciScintilla::SCI_GETLENGTH));
        std::vector<std::pair<std::size_t, std::size_t>> stretches;
        for (std::size_t from = 0; from < length;) {
            // The end of the run that `from` lies in, whether marked or unmarked, so the walk goes
            // from run to run and keeps the marked ones.
            const auto end = static_cast<std::size_t>(view->SendScintilla(QsciScintilla::SCI_INDICATOREND, kSpellingIndicator, from));
            // Without progress the loop would not end, as when the editor reports no run past
            // `from`.
            if (end <= from)
                break;
            if (underlined(from))
                stretches.emplace_back(from, end);
            from = end;
        }
        return stretches;
    }
    // In the same form as underlinedStretches(), so the two can be compared. That works while
    // misspelt words do not touch, since touching marks would read as one stretch.
    std::vector<std::pair<std::size_t, std::size_t>> misspeltStretches() const
    {
        std::vector<std::pair<std::size_t, std::size_t>> stretches;
        for (const auto& word : editor_.page().spelling().misspellings())
            stretches.emplace_back(word.start, word.end);
        return stretches;
    }
    // A page of `lines` paragraphs with a misspelt word each.
    static std::string pageOfLines(int lines)
    {
        std::string html = "<html><body>\r\n";
        for (int line = 0; line < lines; ++line)
            html += "<p>Line " + std::to_string(line) + " wrongg here</p>\r\n";
        return html + "</body></html>\r\n";
    }
    void insert(std::size_t offset, const char* text)
    {
        // Goes straight to the editor, as typing does, and not through the page's own
        // replaceBytes.
        editor_.editor()->SendScintilla(QsciScintilla::SCI_INSERTTEXT, offset, text);
    }
};

TEST_F(PageSpellingTest, MisspeltWordsOfTheTextAreUnderlinedAndTagsAreNot)
{
    page("<p class=\"wrongg\">Thiss is <b title=\"badd\">right</b></p>");
    // Waiting for this word first matters: before the result is in, nothing is underlined and the
    // checks for unmarked words would pass without proving anything.
    EXPECT_TRUE(underlinedSoon(at("Thiss")));
    EXPECT_TRUE(underlined(at("hiss")));
    for (const char* unmarked : {"wrongg", "badd", "right", "class", "<b"})
        EXPECT_FALSE(underlined(at(unmarked))) << unmarked;
}

TEST_F(PageSpellingTest, AWordTypedIntoATextIsCheckedAtOnce)
{
    page("<p>Some text</p>");
    EXPECT_TRUE(editor_.page().spelling().misspellings().empty());
    editor_.editor()->SendScintilla(QsciScintilla::SCI_INSERTTEXT, at("text"), "wrongg ");
    // A single turn of the event loop, with no waiting: an edit's words have to be checked within
    // it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(underlined(at("wrongg")));
    EXPECT_FALSE(underlined(at("text")));
    EXPECT_FALSE(underlined(at("Some")));
    editor_.editor()->undo();
    QCoreApplication::processEvents();
    // After the undo "text" is back where the misspelt word stood, so a mark left behind would
    // show here.
    EXPECT_FALSE(underlined(at("text")));
    EXPECT_TRUE(editor_.page().spelling().misspellings().empty());
    editor_.editor()->redo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(underlined(at("wrongg")));
}

TEST_F(PageSpellingTest, AnEditMadeWhileTheWholePageIsCheckedIsCheckedAfterIt)
{
    page("<p>Some text</p>");
    // The check of the page as opened starts, and the word is typed before its result is in.
    QCoreApplication::processEvents();
    insert(at("text"), "wrongg ");
    EXPECT_TRUE(underlinedSoon(at("wrongg")));
    EXPECT_EQ(misspeltStretches(), underlinedStretches());
    // The word is listed once, though both the check of the page and the check of the edit concern
    // it.
    ASSERT_EQ(editor_.page().spelling().misspellings().size(), 1u);
    EXPECT_EQ(editor_.page().spelling().misspellings()[0].start, at("wrongg"));
}

TEST_F(PageSpellingTest, ABigPageIsUnderlinedAPartAtATimeAndEditsMeanwhileAreUnderlinedAtOnce)
{
    page(pageOfLines(20000));
    // Searched again at each call, because the edits below move the last word.
    const auto last = [this] { return editor_.page().textView().rfind("wrongg"); };
    ASSERT_TRUE(turnUntil([&] { return underlined(at("wrongg")); }));
    EXPECT_FALSE(underlined(last())) << "the editor's turn that took the check underlined the whole page";

    // Before and after the part underlined so far: each edit's words are underlined at once.
    insert(at("Line 0 "), "Speling ");
    insert(at("Line 15000 "), "Mistaek ");
    QCoreApplication::processEvents();
    EXPECT_TRUE(underlined(at("Speling")));
    EXPECT_TRUE(underlined(at("Mistaek")));
    // Takes out the five bytes "Line " near the top while later parts still wait for their
    // underlines, so the offsets still to be marked have to move back by five.
    editor_.page().replaceBytes(at("Line 1 "), at("Line 1 ") + 5, "");
    ASSERT_TRUE(turnUntil([&] { return underlined(last()); }));
    EXPECT_EQ(underlinedStretches(), misspeltStretches());

    // A tag typed has the whole page checked again: its marks replace the earlier ones, which are
    // taken away here to tell them apart.
    editor_.editor()->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, kSpellingIndicator);
    editor_.editor()->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0UL, editor_.editor()->length());
    insert(at("Line 2 "), "<b>Tagg</b> ");
    // With the marks cleared, one on the last word can come just from the new check, and shows
    // that it got to the end of the page.
    ASSERT_TRUE(turnUntil([&] { return underlined(at("Tagg")) && underlined(last()); }));
    EXPECT_EQ(underlinedStretches(), misspeltStretches());
}

TEST_F(PageSpellingTest, AnEditorThatGoesWhileItsPageIsCheckedDoesNotWaitForTheCheck)
{
    const std::string html = pageOfLines(200000);
    auto& dictionaries = *systemDictionaries();
    // Run once unmeasured, so that the costs of a first run do not lengthen the time measured next
    // and loosen the limit built on it.
    checkPage(html, dictionaries);
    QElapsedTimer checking;
    checking.start();
    checkPage(html, dictionaries);
    const auto checkMs = checking.elapsed();

    // An editor of its own on the heap, so that its destruction can be timed inside the test.
    auto editor = std::make_unique<PageEditor>();
    const auto path = (folder_ / "big.htm").string();
    std::ofstream(path, std::ios::binary) << html;
    editor->page().open(path, "big.htm");
    // The check of the page starts.
    QCoreApplication::processEvents();
    QElapsedTimer going;
    going.start();
    editor.reset();
    // Waiting for the check would take about checkMs, so a quarter of it tells the two apart
    // whatever the machine's speed.
    EXPECT_LT(going.elapsed(), checkMs / 4) << "a whole check takes " << checkMs << " ms";
    // The check stops, or its result goes nowhere.
    waitForBackgroundChecks();
    // Delivers what the check may still have posted, so that a result addressed to the destroyed
    // editor would show up within this test.
    QCoreApplication::processEvents();
}

TEST_F(PageSpellingTest, ASuggestionReplacesTheWordAsOneUndoableEdit)
{
    const std::string original = "<p>A wrd here</p>";
    page(original);
    // One byte into the word, since a click seldom falls on its first letter; the menu belongs to
    // the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(editor_.contextMenuAt(at("wrd") + 1));
    QAction* word = nullptr;
    for (auto* action : menu->actions())
        if (action->text() == "word")
            word = action;
    ASSERT_NE(word, nullptr) << "no suggestion \"word\"";
    // The count of the editor's own commands, taken from a menu without suggestions, is the
    // measure for both menus in this test.
    const auto standard = std::unique_ptr<QMenu>(editor_.editor()->createStandardContextMenu())->actions().size();
    EXPECT_GT(menu->actions().size(), standard) << "the editor's own commands follow the suggestions";
    word->trigger();
    EXPECT_EQ(editor_.page().text(), "<p>A word here</p>");
    EXPECT_TRUE(editor_.page().spelling().misspellings().empty());
    editor_.editor()->undo();
    EXPECT_EQ(editor_.page().text(), original);

    // Asked for after the undo, when "wrd" is misspelt again: the suggestions depend on the word
    // at the offset, not on the page having mistakes.
    std::unique_ptr<QMenu> plain(editor_.contextMenuAt(at("here")));
    EXPECT_EQ(plain->actions().size(), standard) << "a right word gets only the editor's own commands";
}

} // namespace
} // namespace fphost
