/*
 * Finds the misspelled words of an HTML page as byte ranges in its source, and keeps that list
 * current after an edit. `pageTextRuns` parses the page into text runs with their language,
 * `wordsOf` cuts a run into words with character references decoded, and a `Dictionary` chosen by
 * language judges them. Runs and misspellings are kept in page order, which the binary searches in
 * `recheckEdit` and `languageAt` depend on. `recheckEdit` takes the page as it is after the edit
 * together with a `PageSpelling` that still describes it before. Dictionaries are loaded on first
 * use and shared under locks.
 */
#include "host/page/spelling.h"

#include "platform/errors.h"

#include <gumbo.h>
#include <hunspell/hunspell.hxx>
#include <QChar>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fphost {

namespace {

constexpr const char* kNoDictionary = "No spelling dictionary is installed: ";
// The longest entity name taken, `&` and `;` aside; a longer run of letters after `&` is text.
constexpr std::size_t kLongestEntity = 32;

// Elements whose content is not text for the reader.
bool holdsNoText(GumboTag tag)
{
    // Titles and textareas are not listed, so their text is checked like the rest.
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
        return true;
    default:
        return false;
    }
}

// Only ASCII white space counts. `recheckEdit` widens an edit up to such a character, so a
// no-break space does not stop it and merely makes the rechecked stretch longer.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Owns the parser's output. Its nodes point into `html` for their source text, so the buffer has
// to outlive the tree.
struct GumboTree {
    explicit GumboTree(std::string_view html)
        : output(gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()))
    {
    }
    ~GumboTree() { gumbo_destroy_output(&kGumboDefaultOptions, output); }
    // A copy would destroy the same output a second time.
    GumboTree(const GumboTree&) = delete;
    GumboTree& operator=(const GumboTree&) = delete;
    GumboOutput* output;
};

// An empty `lang` attribute also replaces the inherited language: the run then has no language and
// gets the default dictionary.
std::string elementLanguage(const GumboElement& element, const std::string& inherited)
{
    const GumboAttribute* lang = gumbo_get_attribute(&element.attributes, "lang");
    return lang ? std::string(lang->value) : inherited;
}

// What the parser makes of a character reference standing alone, e.g. "é" of "&eacute;".
std::string decodedReference(const std::string& reference)
{
    // Parsing a whole document for one reference is costly and pages repeat the same few, so
    // results are kept. One cache per thread needs no lock.
    static thread_local std::unordered_map<std::string, std::string> decoded;
    if (const auto known = decoded.find(reference); known != decoded.end())
        return known->second;
    std::string text;
    const GumboTree tree(reference);
    // The parser wraps a bare reference in html, head and body elements of its own, so the decoded
    // text is looked for as the body's first child.
    const GumboVector& htmlChildren = tree.output->root->v.element.children;
    for (unsigned i = 0; i < htmlChildren.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(htmlChildren.data[i]);
        if (child->type != GUMBO_NODE_ELEMENT || child->v.element.tag != GUMBO_TAG_BODY)
            continue;
        const GumboVector& bodyChildren = child->v.element.children;
        if (bodyChildren.length > 0) {
            const auto* node = static_cast<const GumboNode*>(bodyChildren.data[0]);
            if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE)
                text = node->v.text.text;
        }
    }
    return decoded.emplace(reference, text).first->second;
}

// `start` and `end` are offsets in the page and `code` is the decoded character, so the length of
// the range need not be that of the character's UTF-8 form.
struct SourceChar {
    char32_t code;
    std::size_t start;
    std::size_t end;
};

// The character that the UTF-8 bytes at `at` begin (the page text is valid UTF-8).
SourceChar utf8CharAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For C3 A9 that gives 3, and then (3 << 6) | 0x29 = 0xE9, the "é".
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    const std::size_t end = std::min(at + length, text.size());
    for (std::size_t i = at + 1; i < end; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return {code, at, end};
}

// The source extent of a character reference beginning at `at` (an '&'): "&name;", "&#123;",
// "&#x1F;" or the same without ';'. Empty when none begins there.
std::string_view referenceAt(std::string_view html, std::size_t at, std::size_t end)
{
    std::size_t i = at + 1;
    if (i < end && html[i] == '#')
        ++i;
    // The index test makes sure a "#" came first, so the "x" of "&xi;" stays part of the name.
    if (i < end && i == at + 2 && (html[i] == 'x' || html[i] == 'X'))
        ++i;
    const std::size_t nameStart = i;
    // The loop may take one character more than the longest name, which is how the test after it
    // tells a name of exactly 32 characters from a longer one.
    while (i < end && i - nameStart <= kLongestEntity && std::isalnum(static_cast<unsigned char>(html[i])))
        ++i;
    if (i == nameStart || i - nameStart > kLongestEntity)
        return {};
    if (i < end && html[i] == ';')
        ++i;
    return html.substr(at, i - at);
}

// The end of a tag that begins at `at` (a '<'), or `at` when none begins there. The parser puts
// the text on both sides of a tag it ignores (a stray end tag, "</html>" and what follows) into
// one text node.
std::size_t tagEndAt(std::string_view html, std::size_t at, std::size_t end)
{
    if (at + 1 >= end)
        return at;
    const char next = html[at + 1];
    // A "<" before a space or a digit, as in "a < b", is plain text.
    if (!std::isalpha(static_cast<unsigned char>(next)) && next != '/' && next != '!' && next != '?')
        return at;
    // Cutting the view at `end` keeps the search inside the run while the position found still
    // counts from the start of the page.
    const auto close = html.substr(0, end).find('>', at);
    return close == std::string_view::npos ? end : close + 1;
}

// Calls `take` with each character of the source bytes [start, end), references decoded: the
// characters a reference stands for each span the whole reference; a tag inside is a space.
template <typename Take>
void forEachChar(std::string_view html, std::size_t start, std::size_t end, Take take)
{
    std::size_t at = start;
    while (at < end) {
        // The space given for a tag ends the current word, and the position moves past the whole
        // tag, so names and attributes in it are never taken as words.
        if (const std::size_t tagEnd = html[at] == '<' ? tagEndAt(html, at, end) : at; tagEnd > at) {
            take(SourceChar{U' ', at, tagEnd});
            at = tagEnd;
            continue;
        }
        const std::string_view reference = html[at] == '&' ? referenceAt(html, at, end) : std::string_view();
        const std::string decoded = reference.empty() ? std::string() : decodedReference(std::string(reference));
        // A reference the parser leaves as it was, such as the "&T" of "AT&T", is read as ordinary
        // characters: the "&" is passed on alone and the letters follow in later rounds.
        if (reference.empty() || decoded == reference) {
            const SourceChar c = utf8CharAt(html, at);
            take(c);
            at = c.end;
            continue;
        }
        for (std::size_t i = 0; i < decoded.size();) {
            const SourceChar c = utf8CharAt(decoded, i);
            // For "caf&eacute;" at byte 0 the last letter spans bytes 3 to 11, so the word is
            // "café" and its range covers the entity to its semicolon.
            take(SourceChar{c.code, at, at + reference.size()});
            i = c.end;
        }
        at += reference.size();
    }
}

bool isApostrophe(char32_t code)
{
    return code == U'\'' || code == U'\u2019';
}

// U+2019, for example, falls in the three-byte branch and gives E2 80 99.
void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Gathers words from characters: letters (with their marks) and apostrophes between letters.
// A run of letters that holds a digit ("h2o", "2nd") is no word to check.
class WordGatherer {
public:
    // Keeps a reference, so `words` must outlive the gatherer.
    explicit WordGatherer(std::vector<SpelledWord>& words) : words_(words) {}
    void take(const SourceChar& c)
    {
        // A combining mark counts only inside a word; it cannot begin one.
        const bool letter = QChar::isLetter(c.code) || (inWord_ && QChar::isMark(c.code));
        const bool digit = QChar::isDigit(c.code);
        if (letter || digit || (inWord_ && isApostrophe(c.code))) {
            if (!inWord_)
                begin(c.start);
            hasDigit_ = hasDigit_ || digit;
            appendUtf8(word_, c.code);
            // An apostrophe goes into the word but does not move its end. In "don't" the "t" moves
            // the end past it; in "dogs'" nothing does, and `finish` cuts the word back to "dogs".
            if (!isApostrophe(c.code)) {
                end_ = c.end;
                lettersEnd_ = word_.size();
            }
            return;
        }
        finish();
    }
    // Has to be called once more after the last character, or a word that reaches the end of the
    // run is lost. A second call in a row adds nothing, as `inWord_` is already false.
    void finish()
    {
        if (inWord_ && !hasDigit_)
            words_.push_back({start_, end_, word_.substr(0, lettersEnd_)});
        inWord_ = false;
    }

private:
    void begin(std::size_t start)
    {
        inWord_ = true;
        hasDigit_ = false;
        start_ = end_ = start;
        word_.clear();
        lettersEnd_ = 0;
    }
    std::vector<SpelledWord>& words_;
    bool inWord_ = false;
    bool hasDigit_ = false;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::string word_;
    std::size_t lettersEnd_ = 0;
};

// Appends in page order, so checking the runs one after another leaves the whole list sorted.
void checkWords(std::string_view html, std::size_t start, std::size_t end, Dictionary& dictionary,
    std::vector<SpelledWord>& misspellings)
{
    for (auto& word : wordsOf(html, start, end)) {
        if (!dictionary.isCorrect(word.word))
            misspellings.push_back(std::move(word));
    }
}

// The language tag's language in lower case and its region in upper case ("pt-br" → pt, BR).
std::pair<std::string, std::string> languageAndRegion(std::string_view tag)
{
    const auto cut = tag.find_first_of("-_");
    std::string language(tag.substr(0, cut));
    std::string region(cut == std::string_view::npos ? std::string_view() : tag.substr(cut + 1));
    // Parts after the second are dropped: "de-ch-1996" gives de and CH.
    region = region.substr(0, region.find_first_of("-_"));
    for (auto& c : language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& c : region)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {language, region};
}

} // namespace

Dictionary::Dictionary(const std::string& affPath, const std::string& dicPath)
    : hunspell_(std::make_unique<Hunspell>(affPath.c_str(), dicPath.c_str()))
{
}

// Defined here, where `Hunspell` is a complete type, as deleting it through `hunspell_` requires.
Dictionary::~Dictionary() = default;

bool Dictionary::isCorrect(const std::string& word)
{
    // The lock covers both the remembered verdicts and the Hunspell object, which `suggestions`
    // uses under the same lock.
    const std::lock_guard lock(mutex_);
    if (const auto known = judged_.find(word); known != judged_.end())
        return known->second;
    return judged_.emplace(word, hunspell_->spell(word)).first->second;
}

std::vector<std::string> Dictionary::suggestions(const std::string& word)
{
    const std::lock_guard lock(mutex_);
    return hunspell_->suggest(word);
}

Dictionaries::Dictionaries(std::string folder) : folder_(std::move(folder)) {}

bool Dictionaries::isInstalled(const std::string& name) const
{
    const std::filesystem::path base = std::filesystem::path(folder_) / name;
    // With an error code a missing or unreadable folder answers false instead of throwing. Both
    // files have to be there, since Hunspell loads them as a pair.
    std::error_code error;
    return std::filesystem::is_regular_file(base.string() + ".aff", error)
        && std::filesystem::is_regular_file(base.string() + ".dic", error);
}

// Tries language with region, then the bare language, then another region of that language, then
// the default. With only en_GB and en_US installed, "en-au" gives en_GB. The default is returned
// without a look at the disk; `forLanguage` checks it.
std::string Dictionaries::nameFor(std::string_view languageTag) const
{
    const auto [language, region] = languageAndRegion(languageTag);
    if (language.empty())
        return kDefaultDictionary;
    if (!region.empty() && isInstalled(language + "_" + region))
        return language + "_" + region;
    if (isInstalled(language))
        return language;
    std::vector<std::string> regional;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const auto path = entry.path();
        const std::string stem = path.stem().string();
        if (path.extension() == ".dic" && stem.starts_with(language + "_") && isInstalled(stem))
            regional.push_back(stem);
    }
    if (regional.empty())
        return kDefaultDictionary;
    // Directory order is unspecified; taking the smallest name makes the choice the same each
    // time.
    return *std::min_element(regional.begin(), regional.end());
}

Dictionary& Dictionaries::forLanguage(std::string_view languageTag)
{
    const std::string name = nameFor(languageTag);
    const std::lock_guard lock(mutex_);
    // Keyed by the resolved name, so tags that lead to one dictionary share it. If the load
    // throws, the slot stays empty and the next call tries again.
    auto& dictionary = loaded_[name];
    if (!dictionary) {
        const std::string base = (std::filesystem::path(folder_) / name).string();
        if (!isInstalled(name))
            throw fp::HostError(kNoDictionary + base + ".dic");
        dictionary = std::make_unique<Dictionary>(base + ".aff", base + ".dic");
    }
    return *dictionary;
}

std::vector<TextRun> pageTextRuns(std::string_view html)
{
    const GumboTree tree(html);
    std::vector<TextRun> runs;
    struct Pending {
        const GumboNode* node;
        std::string language;
    };
    // An explicit stack takes the place of recursion, so deep nesting in a page cannot exhaust the
    // call stack.
    std::vector<Pending> pending{{tree.output->root, std::string()}};
    while (!pending.empty()) {
        const Pending next = std::move(pending.back());
        pending.pop_back();
        const GumboNode* node = next.node;
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
            const GumboStringPiece& source = node->v.text.original_text;
            // Offsets can be given only for text that lies in the page's own buffer; a text whose
            // source points elsewhere is left out.
            if (source.data >= html.data() && source.data + source.length <= html.data() + html.size()) {
                const auto start = static_cast<std::size_t>(source.data - html.data());
                runs.push_back({start, start + source.length, next.language});
            }
            continue;
        }
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement& element = node->v.element;
        if (holdsNoText(element.tag))
            continue;
        const std::string language = elementLanguage(element, next.language);
        // Children are pushed last to first, so they are popped in document order.
        for (unsigned i = element.children.length; i-- > 0;)
            pending.push_back({static_cast<const GumboNode*>(element.children.data[i]), language});
    }
    // Tree order can differ from page order: the parser moves text written directly inside a table
    // to before the table. The binary searches need the runs sorted by start.
    std::stable_sort(runs.begin(), runs.end(), [](const TextRun& a, const TextRun& b) { return a.start < b.start; });
    return runs;
}

std::vector<SpelledWord> wordsOf(std::string_view html, std::size_t start, std::size_t end)
{
    std::vector<SpelledWord> words;
    WordGatherer gatherer(words);
    // The gatherer lives for one run, so words never join across tags that split the text:
    // "<b>un</b>do" is checked as "un" and "do".
    forEachChar(html, start, end, [&](const SourceChar& c) { gatherer.take(c); });
    gatherer.finish();
    return words;
}

PageSpelling checkPage(std::string_view html, Dictionaries& dictionaries)
{
    // A default stop token can never be asked to stop, so the result always holds a value.
    return *checkPageUnlessStopped(html, dictionaries, {});
}

std::optional<PageSpelling> checkPageUnlessStopped(std::string_view html, Dictionaries& dictionaries, std::stop_token stop)
{
    // The parse cannot be stopped once begun: a check asked to stop before it starts makes none.
    if (stop.stop_requested())
        return std::nullopt;
    PageSpelling spelling{pageTextRuns(html), {}};
    // Finding a dictionary probes the disk for its files, so it is done once per language tag and
    // not for each run.
    std::map<std::string, Dictionary*> byLanguage;
    for (const auto& run : spelling.runs) {
        if (stop.stop_requested())
            return std::nullopt;
        auto& dictionary = byLanguage[run.language];
        if (!dictionary)
            dictionary = &dictionaries.forLanguage(run.language);
        checkWords(html, run.start, run.end, *dictionary, spelling.misspellings);
    }
    return spelling;
}

std::optional<ByteRange> recheckEdit(PageSpelling& spelling, std::string_view html, std::size_t position, std::size_t removed,
    std::size_t inserted, Dictionaries& dictionaries)
{
    auto& runs = spelling.runs;
    // Finds the last run that starts at or before `position`; when there is none the edit lies
    // before all text.
    auto run = std::upper_bound(runs.begin(), runs.end(), position,
        [](std::size_t at, const TextRun& r) { return at < r.start; });
    if (run == runs.begin())
        return std::nullopt;
    --run;
    // An edit that reaches past the run, or brings in a "<" that may begin a tag, can change the
    // tree. The empty result comes before anything in `spelling` is touched.
    if (position + removed > run->end || html.substr(position, inserted).find('<') != std::string_view::npos)
        return std::nullopt;
    // Fetched before the first change, because it throws when no dictionary is installed and
    // `spelling` then stays as it was.
    auto& dictionary = dictionaries.forLanguage(run->language);

    const auto delta = static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(removed);
    run->end += delta;
    for (auto later = run + 1; later != runs.end(); ++later) {
        later->start += delta;
        later->end += delta;
    }
    // The stretch grows to white space on both sides, since an edit can join, split or complete
    // the words it touches. `from` is the same before and after the edit; `to` counts in the new
    // page.
    std::size_t from = position;
    while (from > run->start && !isSpace(html[from - 1]))
        --from;
    std::size_t to = position + inserted;
    while (to < run->end && !isSpace(html[to]))
        ++to;
    // The old list is searched with old offsets. Adding an "l" at 3 to "helo wrld" gives from 0,
    // to 5 and toBefore 4: the entry for "helo" at 0 to 4 is replaced, and "wrld" moves from 5 to
    // 6.
    const std::size_t toBefore = to - delta;

    auto& misspellings = spelling.misspellings;
    const auto first = std::partition_point(misspellings.begin(), misspellings.end(),
        [&](const SpelledWord& w) { return w.end <= from; });
    const auto last = std::partition_point(first, misspellings.end(),
        [&](const SpelledWord& w) { return w.start < toBefore; });
    std::vector<SpelledWord> found;
    checkWords(html, from, to, dictionary, found);
    // Shifted before the erase, which would invalidate `last`.
    for (auto later = last; later != misspellings.end(); ++later) {
        later->start += delta;
        later->end += delta;
    }
    // The erase returns the place where the old entries stood, so the new ones go in there and the
    // list stays sorted.
    const auto at = misspellings.erase(first, last);
    misspellings.insert(at, std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return ByteRange{from, to};
}

std::string languageAt(const PageSpelling& spelling, std::size_t offset)
{
    const auto run = std::upper_bound(spelling.runs.begin(), spelling.runs.end(), offset,
        [](std::size_t at, const TextRun& r) { return at < r.start; });
    // A run's end still belongs to it, as for a caret after the last letter; where two runs touch,
    // the later one wins.
    if (run == spelling.runs.begin() || offset > std::prev(run)->end)
        return {};
    return std::prev(run)->language;
}

} // namespace fphost
