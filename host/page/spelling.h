#pragma once
// The spell check of a page: the words of its text (not of tags, attribute values, scripts,
// styles or comments; entities decoded) checked with a Hunspell dictionary that the page's
// `lang` chooses, and kept up to date edit by edit without parsing the whole page again when
// an edit stays inside a text.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Hunspell;

namespace fphost {

// Where the system's Hunspell dictionaries are.
inline constexpr const char* kSystemDictionaryFolder = "/usr/share/hunspell";
// The dictionary of a page without a `lang`, or whose language has none installed.
inline constexpr const char* kDefaultDictionary = "en_US";

// One Hunspell dictionary (UTF-8), with the words it has judged remembered. Safe to use from
// several threads.
class Dictionary {
public:
    Dictionary(const std::string& affPath, const std::string& dicPath);
    ~Dictionary();
    bool isCorrect(const std::string& word);
    std::vector<std::string> suggestions(const std::string& word);

private:
    std::mutex mutex_;
    std::unique_ptr<Hunspell> hunspell_;
    std::unordered_map<std::string, bool> judged_;
};

// The dictionaries of a folder, each loaded when a page first needs it.
class Dictionaries {
public:
    explicit Dictionaries(std::string folder = kSystemDictionaryFolder);
    // The dictionary for a language tag ("de", "de-AT", "" for none): the language with its
    // region, the language alone, the language with any region, else the default one; raises
    // fp::HostError when even that is not installed.
    Dictionary& forLanguage(std::string_view languageTag);
    // The name (such as "en_US") of the dictionary forLanguage gives.
    std::string nameFor(std::string_view languageTag) const;

private:
    bool isInstalled(const std::string& name) const;
    std::string folder_;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Dictionary>> loaded_;
};

// A stretch of the page's source that is text, in bytes, with the language it is in.
struct TextRun {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string language;
};

// A word of the text: its bytes in the source and the word itself, entities decoded.
struct SpelledWord {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string word;
    friend bool operator==(const SpelledWord&, const SpelledWord&) = default;
};

// The text runs of a page, in the order of the source.
std::vector<TextRun> pageTextRuns(std::string_view html);
// The words of the source bytes [start, end) of a text run.
std::vector<SpelledWord> wordsOf(std::string_view html, std::size_t start, std::size_t end);

// A page's text runs and its misspelt words, in the order of the source.
struct PageSpelling {
    std::vector<TextRun> runs;
    std::vector<SpelledWord> misspellings;
};

PageSpelling checkPage(std::string_view html, Dictionaries& dictionaries);
// The same, or nothing when `stop` is asked for before the check is done.
std::optional<PageSpelling> checkPageUnlessStopped(std::string_view html, Dictionaries& dictionaries, std::stop_token stop);
struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
};

// Brings `spelling` up to date after the bytes [position, position + removed) of the text were
// replaced by `inserted` bytes (`html` is the text after the edit), checking only the words
// around the edit: the bytes of the text checked again. Nothing, with `spelling` unchanged, when
// the edit did not stay inside one text run or brought a '<' into it: then only checkPage knows
// the page's structure.
std::optional<ByteRange> recheckEdit(PageSpelling& spelling, std::string_view html, std::size_t position, std::size_t removed,
    std::size_t inserted, Dictionaries& dictionaries);
// The language of the text at a byte of the source ("" when none is given or it is no text).
std::string languageAt(const PageSpelling& spelling, std::size_t offset);

} // namespace fphost
