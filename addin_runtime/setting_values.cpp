/*
 * Converts between stored text and numbers or flags. Both flag readings go through WholeNumber, so
 * they agree on what a number is and differ only in which numbers count as set.
 */
#include "addin_runtime/setting_values.h"

#include <charconv>

namespace tolvari {

namespace {

std::string trimmedOf(std::string_view text, std::string_view blanks)
{
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // A last character exists once a first one was found: "  a b " gives first 2, last 4 and a
    // length of 3.
    const auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

std::string TrimBlanks(std::string_view text)
{
    return trimmedOf(text, " ");
}

std::string TrimSpacesAndTabs(std::string_view text)
{
    return trimmedOf(text, " \t");
}

std::optional<long long> WholeNumber(std::string_view text)
{
    const std::string trimmed = TrimBlanks(text);
    std::string_view digits = trimmed;
    // std::from_chars accepts a leading minus but no plus.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    long long value = 0;
    const auto* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // The whole text must be consumed: "12x" stops at the 'x' and is refused, as is a number too
    // large for long long.
    if (digits.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::string TickSetting(bool ticked)
{
    return ticked ? "1" : "0";
}

bool TickFromSetting(std::string_view stored)
{
    const auto number = WholeNumber(stored);
    return number && *number != 0;
}

bool SettingIsOne(std::string_view stored)
{
    // An empty optional compares unequal to 1, so text that is no number gives false.
    return WholeNumber(stored) == 1;
}

bool FlagFromSetting(std::string_view stored, FlagReading reading)
{
    // "2" is where the readings part: ticked for a tick box, false for NumberOne.
    return reading == FlagReading::TickBox ? TickFromSetting(stored) : SettingIsOne(stored);
}

} // namespace tolvari
