#pragma once
// The spell check of an open page's text, kept up to date as it is edited: an edit inside a
// text is checked there and then, around the edit; any other edit, and a page opened, has the
// whole page checked again in the background a moment later. The misspelt words are marked
// in the text with kSpellingIndicator, which every view of the text shows: those of a whole
// check a part at each turn of the event loop, so that the marks of a large page never stop the
// editor for long, and those of an edit at once.
#include "host/page/spelling.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

class QsciScintilla;

namespace fphost {

// The indicator (one of the editor's container indicators) of a misspelt word.
inline constexpr int kSpellingIndicator = 8;

// The dictionaries of the system, shared by every page and every check under way.
std::shared_ptr<Dictionaries> systemDictionaries();
// Waits for the background checks still under way, those of pages gone included; the
// application does as it ends.
void waitForBackgroundChecks();

class PageSpellCheck : public QObject {
    Q_OBJECT
public:
    // Checks the text that `buffer` edits.
    PageSpellCheck(QsciScintilla& buffer, std::shared_ptr<Dictionaries> dictionaries, QObject* parent = nullptr);
    // A background check under way is asked to stop, and not waited for: its result is dropped.
    ~PageSpellCheck() override;

    // The whole text is new (a page opened, read again or closed): it is checked in the background.
    void restart();
    // The misspelt words of the text as it stands, in bytes (a check under way is made now);
    // raises fp::HostError when no dictionary is installed.
    const std::vector<SpelledWord>& misspellings();
    // The misspelt word that holds this byte of the text, if any; raises as misspellings().
    std::optional<SpelledWord> misspellingAt(std::size_t offset);
    // What the dictionary of the word's text offers instead of it.
    std::vector<std::string> suggestions(const SpelledWord& word);

signals:
    // The background check could not be made (no dictionary).
    void failed(const QString& message);

private:
    struct Edit {
        std::size_t position;
        std::size_t removed;
        std::size_t inserted;
    };
    void textAboutToChange(int position, int modificationType, int length);
    void takePendingEdit();
    void checkLater(int delayMs);
    void dropCheckUnderWay();
    void checkInBackground();
    void take(unsigned generation, PageSpelling spelling);
    void install(PageSpelling spelling);
    void markNextPart();
    void mark(ByteRange range);
    std::size_t length() const;
    std::string_view textView() const;

    QsciScintilla& buffer_;
    std::shared_ptr<Dictionaries> dictionaries_;
    // The last check, when it is true of the text: none while a check of the whole is due.
    std::optional<PageSpelling> spelling_;
    std::optional<Edit> pending_;
    // The marks of the text before this byte are those of spelling_; after it they are still
    // those of an earlier check.
    std::size_t markedTo_ = 0;
    // Counts the texts that need a whole check: a background result for an older one is dropped.
    unsigned generation_ = 0;
    // Asks the background check under way to stop.
    std::stop_source checkUnderWay_;
    QTimer wholeCheck_;
    QTimer editTaken_;
    QTimer nextMarks_;
};

} // namespace fphost
