#include "host/page/page_spelling.h"

#include "platform/errors.h"

#include <Qsci/qsciscintilla.h>
#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace fphost {

namespace {

// After an edit that may change the page's structure, the whole page is checked again once
// the author pauses this long: typing a tag is not a check of the page a keystroke.
constexpr int kWholeCheckDelayMs = 300;

} // namespace

Dictionaries& systemDictionaries()
{
    static Dictionaries dictionaries;
    return dictionaries;
}

PageSpellCheck::PageSpellCheck(QsciScintilla& buffer, Dictionaries& dictionaries, QObject* parent)
    : QObject(parent), buffer_(buffer), dictionaries_(dictionaries)
{
    wholeCheck_.setSingleShot(true);
    connect(&wholeCheck_, &QTimer::timeout, this, &PageSpellCheck::checkInBackground);
    // An edit is told before it is made: it is taken once it is made, at the next edit or
    // when the event loop runs again.
    editTaken_.setSingleShot(true);
    editTaken_.setInterval(0);
    connect(&editTaken_, &QTimer::timeout, this, &PageSpellCheck::takePendingEdit);
    connect(&buffer_, &QsciScintilla::SCN_MODIFIED, this,
        [this](int position, int modificationType, const char*, int length, int, int, int, int, int, int) {
            textAboutToChange(position, modificationType, length);
        });
    pool_.setMaxThreadCount(1);
}

PageSpellCheck::~PageSpellCheck()
{
    pool_.waitForDone();
}

std::string_view PageSpellCheck::textView() const
{
    const auto length = static_cast<std::size_t>(buffer_.SendScintilla(QsciScintilla::SCI_GETLENGTH));
    const auto* bytes = reinterpret_cast<const char*>(buffer_.SendScintilla(QsciScintilla::SCI_GETCHARACTERPOINTER));
    return {bytes, length};
}

void PageSpellCheck::restart()
{
    pending_.reset();
    spelling_.reset();
    buffer_.SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, kSpellingIndicator);
    buffer_.SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0UL, buffer_.SendScintilla(QsciScintilla::SCI_GETLENGTH));
    checkLater(0);
}

void PageSpellCheck::textAboutToChange(int position, int modificationType, int length)
{
    const bool inserting = modificationType & QsciScintilla::SC_MOD_BEFOREINSERT;
    if (!inserting && !(modificationType & QsciScintilla::SC_MOD_BEFOREDELETE))
        return;
    takePendingEdit();
    if (!spelling_)
        return;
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
        if (const auto range = recheckEdit(*spelling_, textView(), edit.position, edit.removed, edit.inserted, dictionaries_)) {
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
    ++generation_;
    wholeCheck_.start(delayMs);
}

void PageSpellCheck::checkInBackground()
{
    auto text = std::make_shared<const std::string>(textView());
    const unsigned generation = generation_;
    QPointer<PageSpellCheck> self(this);
    Dictionaries* dictionaries = &dictionaries_;
    pool_.start([text, generation, self, dictionaries] {
        try {
            auto spelling = std::make_shared<PageSpelling>(checkPage(*text, *dictionaries));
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
    mark({0, static_cast<std::size_t>(buffer_.SendScintilla(QsciScintilla::SCI_GETLENGTH))});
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
        ++generation_;
        install(checkPage(textView(), dictionaries_));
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
    return dictionaries_.forLanguage(language).suggestions(word.word);
}

} // namespace fphost
