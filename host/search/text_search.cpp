#include "host/search/text_search.h"

#include "platform/errors.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace fphost {

namespace {

constexpr const char* kEmptySearch = "Give a text to find.";
constexpr const char* kBadExpression = "The regular expression ";
constexpr const char* kBadExpressionWhy = " is not valid: ";

using Span = std::pair<std::size_t, std::size_t>;

QString patternOf(const SearchOptions& options)
{
    const QString text = QString::fromStdString(options.text);
    const QString pattern = options.regex ? text : QRegularExpression::escape(text);
    // A line ends at CR, LF or CRLF, so that ^ and $ meet the lines of every page.
    const QString lines = QStringLiteral("(*ANYCRLF)");
    return lines + (options.wholeWord ? "(?<!\\w)(?:" + pattern + ")(?!\\w)" : pattern);
}

QRegularExpression::PatternOptions flagsOf(const SearchOptions& options)
{
    QRegularExpression::PatternOptions flags =
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption;
    if (!options.matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    return flags;
}

// The UTF-8 length of the UTF-16 units [from, to) of `text`; a surrogate pair counts once.
std::size_t utf8Length(const QString& text, qsizetype from, qsizetype to)
{
    std::size_t length = 0;
    const QChar* units = text.constData();
    for (qsizetype i = from; i < to; ++i) {
        const char16_t unit = units[i].unicode();
        if (unit < 0x80)
            length += 1;
        else if (unit < 0x800)
            length += 2;
        else if (QChar::isHighSurrogate(unit))
            length += 4;
        else if (!QChar::isLowSurrogate(unit))
            length += 3;
    }
    return length;
}

// Bytes of `word` equal to `byte`, one bit (0x80) each.
std::uint64_t bytesEqual(std::uint64_t word, char byte)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte)); // a zero byte where it was
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// How many bytes bytesEqual marked: the sum of the marks, gathered in the top byte.
std::size_t countMarked(std::uint64_t marks)
{
    return static_cast<std::size_t>(((marks >> 7) * 0x0101010101010101ULL) >> 56);
}

// Whether a line ends at byte `at`: at LF, or at a CR that no LF follows, so that CRLF ends one.
bool endsLine(std::string_view text, std::size_t at)
{
    return text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
}

// The line ends in [from, to) of the text, eight bytes at a step: a page of 50 KB has some 500
// lines. A CRLF counts at its LF, a lone CR at itself: a CR whose next byte (in the next word,
// or past `to`) is no LF.
std::size_t countLineEnds(std::string_view text, std::size_t from, std::size_t to)
{
    std::size_t count = 0;
    const char* at = text.data() + from;
    const char* const end = text.data() + to;
    const char* const textEnd = text.data() + text.size();
    for (; at + 8 <= end && at + 9 <= textEnd; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        count += countMarked(bytesEqual(word, '\n'));
        // Most words hold no CR: even a CRLF page has one in some hundred bytes.
        if (const std::uint64_t crs = bytesEqual(word, '\r')) {
            std::uint64_t next;
            std::memcpy(&next, at + 1, sizeof next);
            count += countMarked(crs & ~bytesEqual(next, '\n'));
        }
    }
    for (; at < end; ++at)
        count += endsLine(text, static_cast<std::size_t>(at - text.data())) ? 1 : 0;
    return count;
}

// The byte where the line holding byte `at` begins, a line end known to lie in [from, at):
// after the last LF, or after a lone CR that follows it.
std::size_t lineStartAfter(std::string_view text, std::size_t from, std::size_t at)
{
    const char* const data = text.data();
    const void* lf = ::memrchr(data + from, '\n', at - from);
    const std::size_t start = lf ? static_cast<const char*>(lf) - data + 1 : from;
    for (std::size_t end = at; end > start;) {
        const void* cr = ::memrchr(data + start, '\r', end - start);
        if (!cr)
            break;
        const std::size_t crAt = static_cast<const char*>(cr) - data;
        if (endsLine(text, crAt))
            return crAt + 1;
        end = crAt;
    }
    return start;
}

// The place in the needle of the byte least often met in page text: the bytes of English words
// and HTML markup are ranked, from the most to the least common; any other byte is rarer.
std::size_t rarestByteOf(std::string_view needle)
{
    static constexpr std::string_view kCommonBytes = " etaoinsrhl<>dcu=\"/pmfgwybv.,k-:;\r\n";
    std::size_t rarest = 0;
    std::size_t rarestRank = 0;
    for (std::size_t i = 0; i < needle.size(); ++i) {
        const auto rank = kCommonBytes.find(needle[i]);
        const std::size_t rarity = rank == std::string_view::npos ? kCommonBytes.size() + 1 : rank + 1;
        if (rarity > rarestRank) {
            rarest = i;
            rarestRank = rarity;
        }
    }
    return rarest;
}

// Byte offsets in the UTF-8 text of the UTF-16 offsets in its QString, asked in order.
class UnitsToBytes {
public:
    explicit UnitsToBytes(const QString& text) : text_(text) {}
    Span spanOf(qsizetype start, qsizetype end)
    {
        const std::size_t from = bytesDone_ + utf8Length(text_, unitsDone_, start);
        const std::size_t to = from + utf8Length(text_, start, end);
        unitsDone_ = end;
        bytesDone_ = to;
        return {from, to};
    }

private:
    const QString& text_;
    qsizetype unitsDone_ = 0;
    std::size_t bytesDone_ = 0;
};

// The line from its start to its line end (LF, CR or CRLF), or to the end of the text.
std::string_view lineAt(std::string_view text, std::size_t lineStart)
{
    std::size_t end = lineStart;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r')
        ++end;
    return text.substr(lineStart, end - lineStart);
}

// The line and column of each span, found in one pass over the text up to its last match.
std::vector<TextMatch> placed(std::string_view text, const std::vector<Span>& spans)
{
    std::vector<TextMatch> matches;
    matches.reserve(spans.size());
    std::size_t line = 1, lineStart = 0, counted = 0;
    std::size_t columnAt = 0, column = 1; // the byte and column of the last match on this line
    std::optional<std::string_view> lineText; // read once for the matches of a line
    for (const auto& [start, end] : spans) {
        const std::size_t newLines = countLineEnds(text, counted, start);
        if (newLines > 0) {
            line += newLines;
            lineStart = lineStartAfter(text, counted, start);
            columnAt = lineStart;
            column = 1;
            lineText.reset();
        }
        if (!lineText)
            lineText = lineAt(text, lineStart);
        counted = start;
        column += charCount(text.substr(columnAt, start - columnAt));
        columnAt = start;
        matches.push_back({start, end, line, column, charCount(text.substr(start, end - start)),
                           std::string(*lineText)});
    }
    return matches;
}

} // namespace

std::optional<std::size_t> lineStartOf(std::string_view utf8, std::size_t line)
{
    std::size_t start = 0;
    for (std::size_t at = 0; line > 1 && at < utf8.size(); ++at)
        if (endsLine(utf8, at)) {
            start = at + 1;
            --line;
        }
    if (line > 1)
        return std::nullopt;
    return start;
}

TextSearch::Method TextSearch::methodOf(const SearchOptions& options)
{
    if (options.regex || options.wholeWord)
        return Method::Expression;
    return options.matchCase ? Method::Bytes : Method::IgnoringCase;
}

TextSearch::TextSearch(SearchOptions options) : options_(std::move(options)), method_(methodOf(options_))
{
    if (options_.text.empty())
        throw fp::HostError(kEmptySearch);
    if (method_ != Method::Expression)
        return;
    expression_ = QRegularExpression(patternOf(options_), flagsOf(options_));
    if (!expression_.isValid())
        throw fp::HostError(kBadExpression + options_.text + kBadExpressionWhy +
                            expression_.errorString().toStdString() + ".");
}

std::vector<Span> TextSearch::spans(std::string_view utf8) const
{
    switch (method_) {
    case Method::Bytes:
        return spansByBytes(utf8);
    case Method::IgnoringCase:
        return spansIgnoringCase(utf8);
    case Method::Expression:
        break;
    }
    return spansByExpression(utf8);
}

std::vector<Span> TextSearch::spansByBytes(std::string_view utf8) const
{
    // Each candidate is found by memchr of the needle's rarest byte, then compared whole.
    std::vector<Span> spans;
    const std::string& needle = options_.text;
    const std::size_t anchor = rarestByteOf(needle);
    const char* const text = utf8.data();
    const char* const last = text + utf8.size() - needle.size(); // the last place a match may start
    for (const char* at = text; needle.size() <= utf8.size() && at <= last;) {
        const void* found = std::memchr(at + anchor, needle[anchor], static_cast<std::size_t>(last - at) + 1);
        if (!found)
            break;
        const char* start = static_cast<const char*>(found) - anchor;
        if (std::memcmp(start, needle.data(), needle.size()) == 0) {
            spans.emplace_back(start - text, start - text + needle.size());
            at = start + needle.size();
        } else {
            at = start + 1;
        }
    }
    return spans;
}

std::vector<Span> TextSearch::spansByExpression(std::string_view utf8) const
{
    std::vector<Span> spans;
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    UnitsToBytes bytes(text);
    for (auto it = expression_.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        if (match.capturedLength() > 0)
            spans.push_back(bytes.spanOf(match.capturedStart(), match.capturedEnd()));
    }
    return spans;
}

std::vector<Span> TextSearch::spansIgnoringCase(std::string_view utf8) const
{
    // Qt's search folds case as the expression engine does, without its cost for each match.
    std::vector<Span> spans;
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const QString needle = QString::fromStdString(options_.text);
    UnitsToBytes bytes(text);
    for (qsizetype at = 0; (at = text.indexOf(needle, at, Qt::CaseInsensitive)) >= 0; at += needle.size())
        spans.push_back(bytes.spanOf(at, at + needle.size()));
    return spans;
}

std::vector<TextMatch> TextSearch::find(std::string_view utf8) const
{
    return placed(utf8, spans(utf8));
}

std::optional<TextSearch::Replaced> TextSearch::replaceInBytes(std::string_view bytes, const std::string& with) const
{
    const DecodedPage page = decodePage(bytes);
    const auto found = spans(page.text);
    if (found.empty())
        return std::nullopt;
    const std::string replacement = encodePage(with, page.encoding);
    // A Windows-1252 page has one byte for each character of its text.
    const bool oneBytePerChar = page.encoding == PageEncoding::Windows1252;
    std::string out;
    out.reserve(bytes.size());
    std::size_t copied = 0, textAt = 0, charsAt = 0;
    for (const auto& [start, end] : found) {
        std::size_t from = start, to = end;
        if (oneBytePerChar) {
            from = charsAt + charIndexOfByte(std::string_view(page.text).substr(textAt), start - textAt);
            to = from + charCount(std::string_view(page.text).substr(start, end - start));
            textAt = end;
            charsAt = to;
        }
        out.append(bytes.substr(copied, from - copied));
        out.append(replacement);
        copied = to;
    }
    out.append(bytes.substr(copied));
    return Replaced{std::move(out), found.size()};
}

} // namespace fphost
