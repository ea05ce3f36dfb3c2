/*
 * Holds one page's text as UTF-8 in an editor and carries it between a store's bytes and the
 * views. Bytes come in through show(), which decodes them and notes their encoding, and go out
 * through encodedText() to save() and saveAs(). Opening, reloading and closing end in
 * startNewGeneration(), which voids offsets taken earlier. Reading, encoding and writing come
 * before any change of state, so a failure there leaves the page as it was.
 */
#include "host/page/page_document.h"

#include "host/page/editor_accessibility.h"
#include "host/page/text_edits.h"
#include "platform/errors.h"

#include <Qsci/qscidocument.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace fphost {

void quietenColouringBookkeeping(QsciScintilla& editor)
{
    const auto mask = static_cast<unsigned long>(editor.SendScintilla(QsciScintilla::SCI_GETMODEVENTMASK));
    // Just these two bits are cleared: the notices of inserts and deletes must still come, since
    // PageSpellCheck follows edits through them.
    editor.SendScintilla(QsciScintilla::SCI_SETMODEVENTMASK,
        mask & ~static_cast<unsigned long>(QsciScintilla::SC_MOD_CHANGELINESTATE | QsciScintilla::SC_MOD_CHANGEFOLD));
}

std::string readPage(PageStore& store, const std::string& relativePath)
{
    try {
        return store.read();
    } catch (const fp::Error& e) {
        throw fp::HostError("The page " + relativePath + " cannot be read: " + e.what());
    }
}

PageDocument::PageDocument(QObject* parent) : QObject(parent), buffer_(std::make_unique<QsciScintilla>())
{
    buffer_->setUtf8(true);
    quietenEditorForAssistiveTools(*buffer_);
    quietenColouringBookkeeping(*buffer_);
    // The spell check keeps a reference to the editor, so buffer_ is declared before spelling_ and
    // outlives it.
    spelling_ = std::make_unique<PageSpellCheck>(*buffer_, systemDictionaries());
    connect(buffer_.get(), &QsciScintilla::modificationChanged, this, &PageDocument::modificationChanged);
}

PageDocument::~PageDocument() = default;

long PageDocument::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return buffer_->SendScintilla(message, wParam, lParam);
}

QsciDocument PageDocument::sharedText() const
{
    return buffer_->document();
}

void PageDocument::open(const std::string& filePath, const std::string& relativePath)
{
    open(diskPageStore(filePath), relativePath);
}

void PageDocument::open(std::unique_ptr<PageStore> store, const std::string& relativePath)
{
    const std::string bytes = readPage(*store, relativePath);
    open(std::move(store), relativePath, bytes);
}

void PageDocument::open(std::unique_ptr<PageStore> store, const std::string& relativePath, const std::string& bytes)
{
    show(bytes);
    store_ = std::move(store);
    relativePath_ = relativePath;
    open_ = true;
    // Comes last, so that a slot of replaced() already finds the new path, store and encoding.
    startNewGeneration();
}

void PageDocument::reload()
{
    if (!open_)
        throw fp::HostError(kNoPageOpen);
    show(readPage(*store_, relativePath_));
    startNewGeneration();
}

void PageDocument::startNewGeneration()
{
    ++generation_;
    spelling_->restart();
    emit replaced();
}

void PageDocument::show(const std::string& bytes)
{
    const auto page = decodePage(bytes);
    send(QsciScintilla::SCI_CLEARALL);
    send(QsciScintilla::SCI_APPENDTEXT, page.text.size(), reinterpret_cast<long>(page.text.data()));
    // One CRLF anywhere makes the page a Windows one: "a\r\nb\nc" gets EolWindows, a page without
    // any gets EolUnix. The mode governs line ends typed from now on; those in the text stay as
    // they are.
    buffer_->setEolMode(page.text.find("\r\n") != std::string::npos ? QsciScintilla::EolWindows
                                                                    : QsciScintilla::EolUnix);
    // Clearing and appending are recorded as edits too; without this an undo would bring back the
    // text shown before.
    send(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    buffer_->setModified(false);
    encoding_ = page.encoding;
}

void PageDocument::close()
{
    send(QsciScintilla::SCI_CLEARALL);
    send(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    buffer_->setModified(false);
    open_ = false;
    store_.reset();
    relativePath_.clear();
    encoding_ = PageEncoding::Utf8;
    startNewGeneration();
}

std::string PageDocument::encodedText() const
{
    try {
        return encodePage(text(), encoding_);
    } catch (const fp::EncodingError& e) {
        // The message can name Windows-1252 outright, because encodePage() returns UTF-8 text
        // unchanged and converts for the other encoding alone.
        throw fp::HostError("The page " + relativePath_ + " is kept in Windows-1252 and cannot hold its text: " +
                            e.what());
    }
}

void PageDocument::save()
{
    if (!open_)
        throw fp::HostError(kNoPageOpen);
    store_->write(encodedText());
    buffer_->setModified(false);
}

void PageDocument::takeStoredAsRead()
{
    if (!open_)
        throw fp::HostError(kNoPageOpen);
    store_->takeCurrentAsRead();
}

void PageDocument::saveAs(std::unique_ptr<PageStore> store, const std::string& relativePath)
{
    if (!open_)
        throw fp::HostError(kNoPageOpen);
    store->write(encodedText());
    store_ = std::move(store);
    relativePath_ = relativePath;
    buffer_->setModified(false);
    emit keepingChanged();
}

// The text is not converted, as the editor holds UTF-8 either way, and the page is not marked
// modified. A character the new encoding cannot hold comes to light in encodedText().
void PageDocument::setEncoding(PageEncoding encoding)
{
    encoding_ = encoding;
    emit keepingChanged();
}

bool PageDocument::isModified() const
{
    return open_ && buffer_->isModified();
}

std::size_t PageDocument::byteLength() const
{
    return static_cast<std::size_t>(send(QsciScintilla::SCI_GETLENGTH));
}

std::string PageDocument::text() const
{
    return std::string(textView());
}

std::string_view PageDocument::textView() const
{
    // The editor's own buffer, made contiguous: no copy of a large page for each request.
    const auto* bytes = reinterpret_cast<const char*>(send(QsciScintilla::SCI_GETCHARACTERPOINTER));
    return {bytes, byteLength()};
}

std::size_t PageDocument::charLength() const
{
    return charCount(textView());
}

void PageDocument::replaceBytes(std::size_t start, std::size_t end, const std::string& replacement)
{
    const auto length = byteLength();
    start = std::min(start, length);
    // Start is lowered first, as std::clamp needs its lower bound no higher than its upper. In a
    // text of 10 bytes, 8 to 3 becomes an insertion at 8, and 20 to 30 an append at 10.
    end = std::clamp(end, start, length);
    send(QsciScintilla::SCI_BEGINUNDOACTION);
    send(QsciScintilla::SCI_SETTARGETSTART, start);
    send(QsciScintilla::SCI_SETTARGETEND, end);
    send(QsciScintilla::SCI_REPLACETARGET, replacement.size(), reinterpret_cast<long>(replacement.data()));
    send(QsciScintilla::SCI_ENDUNDOACTION);
}

void PageDocument::replaceParts(const std::vector<fp::TextEdit>& edits)
{
    // Checked before the undo action begins: a throw after that would leave the action open.
    checkEdits(textView(), edits);
    // From the last part back, so that the offsets of the parts before stay true.
    send(QsciScintilla::SCI_BEGINUNDOACTION);
    // With parts 0-1 and 4-5, a longer text put in at 0 first would shift the second part away
    // from 4. This needs the parts in ascending order.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        send(QsciScintilla::SCI_SETTARGETSTART, edit->start);
        send(QsciScintilla::SCI_SETTARGETEND, edit->end);
        send(QsciScintilla::SCI_REPLACETARGET, edit->text.size(), reinterpret_cast<long>(edit->text.data()));
    }
    send(QsciScintilla::SCI_ENDUNDOACTION);
}

} // namespace fphost
