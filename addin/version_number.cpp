/*
 * Measures the leading digits by hand and converts only that slice, so a sign, a blank or an
 * exponent never reaches the parser.
 */
#include "addin/version_number.h"

#include <cctype>
#include <charconv>

namespace tolvari {

namespace {

bool isDigit(char c)
{
    // std::isdigit is undefined for negative values other than EOF, hence the cast.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::size_t digitsFrom(std::string_view text, std::size_t at)
{
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at;
}

} // namespace

double LeadingNumber(std::string_view text)
{
    std::size_t end = digitsFrom(text, 0);
    if (end == 0)
        return 0;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fractionEnd = digitsFrom(text, end + 1);
        // A point counts only with a digit after it: "5." keeps end at 1.
        if (fractionEnd > end + 1)
            end = fractionEnd;
    }
    double number = 0;
    std::from_chars(text.data(), text.data() + end, number);
    return number;
}

} // namespace tolvari
