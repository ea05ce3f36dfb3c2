#include "host/page/page_spelling.h"

#include "platform/errors.h"

#include <Qsci/qsciscintilla.h>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace fphost {

namespace {

// After an edit that may change the page's structure, the whole page is checked again once
// the author pauses this long: typing a tag is not a check of the page a keystroke.
constexpr int kWholeCheckDelayMs = 300;
// The misspellings of a whole check marked at one turn of the event loop: a few milliseconds'
// work, so that the editor answers between the parts.
constexpr std::ptrdiff_t kMarksAtATurn = 2000;

// Made when first needed; gone, once its checks are done, as the application ends.
QThreadPool* backgroundChecks = nullptr;

void endBackgroundChecks()
{
    delete backgroundChecks;
    backgroundChecks = nullptr;
}

QThreadPool& backgroundCheckPool()
{
    if (!backgroundChecks) {
        backgroundChecks = new QThreadPool;
        qAddPostRoutine(endBackgroundChecks);
    }
    return *backgroundChecks;
}

// Where a byte of the text before an edit is after it; a byte it removed is at the end of what
// it inserted.
std::size_t afterEdit(std::size_t offset, std::size_t position, std::size_t removed, std::size_t inserted)
{
    if (offset <= position)
        return offset;
    if (offset >= position + removed)
        return offset - removed + inserted;
    return position + inserted;
}

} // namespace

std::shared_ptr<Dictionaries> systemDictionaries()
{
    static const auto dictionaries = std::make_shared<Dictionaries>();
    return dictionaries;
}

void waitForBackgroundChecks()
{
    if (backgroundChecks)
        backgroundChecks->waitForDone();
}

PageSpellCheck::PageSpellCheck(QsciScintilla& buffer, std::shared_ptr<Dictionaries> dictionaries, QObject* parent)
    : QObject(parent), buffer_(buffer), dictionaries_(std::move(dictionaries))
{
    wholeCheck_.setSingleShot(true);
    connect(&wholeCheck_, &QTimer::timeout, this, &PageSpellCheck::checkInBackground);
    // An edit is told before it is made: it is taken once it is made, at the next edit or
    // when the event loop runs again.
    editTaken_.setSingleShot(true);
    editTaken_.setInterval(0);
    connect(&editTaken_, &QTimer::timeout, this, &PageSpellCheck::takePendingEdit);
    nextMarks_.setSingleShot(true);
    nextMarks_.setInterval(0);
    connect(&nextMarks_, &QTimer::timeout, this, &PageSpellCheck::markNextPart);
    connect(&buffer_, &QsciScintilla::SCN_MODIFIED, this,
        [this](int position, int modificationType, const char*, int length, int, int, int, int, int, int) {
            textAboutToChange(position, modificationType, length);
        });
}

PageSpellCheck::~PageSpellCheck()
{
    checkUnderWay_.request_stop();
}

std::size_t PageSpellCheck::length() const
{
    return static_cast<std::size_t>(buffer_.SendScintilla(QsciScintilla::SCI_GETLENGTH));
}

std::string_view PageSpellCheck::textView() const
{
    const auto* bytes = reinterpret_cast<const char*>(buffer_.SendScintilla(QsciScintilla::SCI_GETCHARACTERPOINTER));
    return {bytes, length()};
}

void PageSpellCheck::restart()
{
    pending_.reset();
    spelling_.reset();
    buffer_.SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, kSpellingIndicator);
    buffer_.SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0UL, static_cast<long>(length()));
    checkLater(0);
}

void PageSpellCheck::textAboutToChange(int position, int modificationType, int length)
{
    const bool inserting = modificationType & QsciScintilla::SC_MOD_BEFOREINSERT;
    if (!inserting && !(modificationType & QsciScintilla::SC_MOD_BEFOREDELETE))
        return;
    takePendingEdit();
    if (!spelling_) {
        // The whole check due or under way is of the text before this edit.
        checkLater(kWholeCheckDelayMs);
        return;
    }
    const auto bytes = static_cast<std::size_t>(length);
    pending_ = Edit{static_cast<std::size_t>(position), inserting ? 0 : bytes, inserting ? bytes : 0};
    editTaken_.start();
}

void PageSpellCheck::takePendingEdit()
{
    if (!pending_ || !spelling_)
        return;
    const Edit edit = *pending_;
    pending_.reset();
    try {
        if (const auto range = recheckEdit(*spelling_, textView(), edit.position, edit.removed, edit.inserted, *dictionaries_)) {
            markedTo_ = afterEdit(markedTo_, edit.position, edit.removed, edit.inserted);
            mark(*range);
            return;
        }
    } catch (const fp::Error& e) {
        emit failed(QString::fromStdString(e.what()));
    }
    spelling_.reset();
    checkLater(kWholeCheckDelayMs);
}

void PageSpellCheck::checkLater(int delayMs)
{
    dropCheckUnderWay();
    wholeCheck_.start(delayMs);
}

void PageSpellCheck::dropCheckUnderWay()
{
    ++generation_;
    checkUnderWay_.request_stop();
}

void PageSpellCheck::checkInBackground()
{
    checkUnderWay_ = std::stop_source();
    auto text = std::make_shared<const std::string>(textView());
    const unsigned generation = generation_;
    QPointer<PageSpellCheck> self(this);
    // The check holds all it uses: its page may go while it runs.
    backgroundCheckPool().start([text, generation, self, dictionaries = dictionaries_, stop = checkUnderWay_.get_token()] {
        try {
            auto checked = checkPageUnlessStopped(*text, *dictionaries, stop);
            if (!checked)
                return;
            auto spelling = std::make_shared<PageSpelling>(std::move(*checked));
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, spelling] {
                if (self)
                    self->take(generation, std::move(*spelling));
            }, Qt::QueuedConnection);
        } catch (const fp::Error& e) {
            const QString message = QString::fromStdString(e.what());
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, message] {
                if (self)
                    emit self->failed(message);
            }, Qt::QueuedConnection);
        }
    });
}

void PageSpellCheck::take(unsigned generation, PageSpelling spelling)
{
    // Edited since: another check is due.
    if (generation == generation_ && !spelling_)
        install(std::move(spelling));
}

void PageSpellCheck::install(PageSpelling spelling)
{
    spelling_ = std::move(spelling);
    markedTo_ = 0;
    markNextPart();
}

void PageSpellCheck::markNextPart()
{
    takePendingEdit();
    if (!spelling_)
        return;
    const auto& words = spelling_->misspellings;
    const auto first = std::partition_point(words.begin(), words.end(), [&](const SpelledWord& w) { return w.end <= markedTo_; });
    const auto next = first + std::min(kMarksAtATurn, words.end() - first);
    const std::size_t to = next == words.end() ? length() : next->start;
    mark({markedTo_, to});
    markedTo_ = to;
    if (to < length())
        nextMarks_.start();
}

void PageSpellCheck::mark(ByteRange range)
{
    buffer_.SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, kSpellingIndicator);
    buffer_.SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, range.start, static_cast<long>(range.end - range.start));
    const auto& words = spelling_->misspellings;
    auto word = std::partition_point(words.begin(), words.end(), [&](const SpelledWord& w) { return w.end <= range.start; });
    for (; word != words.end() && word->start < range.end; ++word)
        buffer_.SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, word->start, static_cast<long>(word->end - word->start));
}

const std::vector<SpelledWord>& PageSpellCheck::misspellings()
{
    takePendingEdit();
    if (!spelling_) {
        wholeCheck_.stop();
        dropCheckUnderWay();
        install(checkPage(textView(), *dictionaries_));
    }
    return spelling_->misspellings;
}

std::optional<SpelledWord> PageSpellCheck::misspellingAt(std::size_t offset)
{
    const auto& words = misspellings();
    const auto word = std::partition_point(words.begin(), words.end(), [&](const SpelledWord& w) { return w.end <= offset; });
    if (word == words.end() || word->start > offset)
        return std::nullopt;
    return *word;
}

std::vector<std::string> PageSpellCheck::suggestions(const SpelledWord& word)
{
    const std::string language = spelling_ ? languageAt(*spelling_, word.start) : std::string();
    return dictionaries_->forLanguage(language).suggestions(word.word);
}

} // namespace fphost
