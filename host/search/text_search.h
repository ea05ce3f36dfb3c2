#pragma once
// Finding a text or a regular expression in a page's text, and replacing every match in the
// page's bytes while keeping every byte around the matches.
#include "host/page/page_text.h"

#include <QRegularExpression>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fphost {

struct SearchOptions {
    std::string text;
    bool regex = false;
    bool matchCase = false;
    // A match neither begins nor ends inside a word.
    bool wholeWord = false;
};

// One match in a page's UTF-8 text.
struct TextMatch {
    std::size_t start = 0; // byte offsets in the text
    std::size_t end = 0;
    std::size_t line = 1;   // from 1
    std::size_t column = 1; // in characters, from 1
    std::size_t length = 0; // in characters
    std::string lineText;   // the match's line without its line end
};

// Lines end at CRLF, LF or a lone CR, as the editor counts them. The byte where line `line`
// (from 1) begins; nullopt when the text has fewer lines.
std::optional<std::size_t> lineStartOf(std::string_view utf8, std::size_t line);

class TextSearch {
public:
    // Raises fp::HostError for an empty text or a regular expression that does not compile.
    explicit TextSearch(SearchOptions options);

    // The matches in order, none empty and none overlapping.
    std::vector<TextMatch> find(std::string_view utf8) const;
    // The page's bytes with every match replaced by `with` (taken as it is) in the page's
    // encoding, and how many; nullopt when nothing matches. Raises fp::EncodingError when a
    // Windows-1252 page cannot hold the replacement.
    struct Replaced {
        std::string bytes;
        std::size_t count = 0;
    };
    std::optional<Replaced> replaceInBytes(std::string_view bytes, const std::string& with) const;

private:
    // A plain text is found without the expression engine: matching case byte by byte, in any
    // case by Qt's search, which folds case as the engine does.
    enum class Method { Bytes, IgnoringCase, Expression };
    static Method methodOf(const SearchOptions& options);
    std::vector<std::pair<std::size_t, std::size_t>> spans(std::string_view utf8) const;
    std::vector<std::pair<std::size_t, std::size_t>> spansByBytes(std::string_view utf8) const;
    std::vector<std::pair<std::size_t, std::size_t>> spansByExpression(std::string_view utf8) const;
    std::vector<std::pair<std::size_t, std::size_t>> spansIgnoringCase(std::string_view utf8) const;

    SearchOptions options_;
    Method method_;
    QRegularExpression expression_; // for Method::Expression
};

} // namespace fphost
