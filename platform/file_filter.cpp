#include "platform/service_forms.h"

#include <vector>

namespace fp {

namespace {

constexpr const char* kQtFilterSeparator = ";;";
constexpr const char* kEveryFilePattern = "*";
constexpr const char* kEveryFileWithDotPattern = "*.*";

std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// "*.gif;*.jpg" as Qt's "*.gif *.jpg".
std::string qtPatterns(const std::string& patterns)
{
    std::string out;
    for (const auto& pattern : splitAt(patterns, ';')) {
        if (pattern.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += pattern == kEveryFileWithDotPattern ? kEveryFilePattern : pattern;
    }
    return out;
}

// Qt reads the patterns from the description's trailing "(...)": a description that already
// ends with its own patterns gets them in Qt's form, any other gets them appended.
std::string qtChoice(const std::string& description, const std::string& patterns)
{
    const std::string converted = "(" + qtPatterns(patterns) + ")";
    const std::string shown = "(" + patterns + ")";
    if (description.size() >= shown.size() &&
        description.compare(description.size() - shown.size(), shown.size(), shown) == 0)
        return description.substr(0, description.size() - shown.size()) + converted;
    return description + " " + converted;
}

} // namespace

std::string toQtFileFilter(const std::string& filter)
{
    const auto parts = splitAt(filter, '|');
    std::string out;
    // Pairs of description and patterns; a trailing '|' leaves an empty last part.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (!out.empty())
            out += kQtFilterSeparator;
        out += qtChoice(parts[i], parts[i + 1]);
    }
    return out;
}

} // namespace fp
