#pragma once
// Values as the settings store holds them: text, with a tick box as "0" or "1".
#include <optional>
#include <string>
#include <string_view>

namespace tolvari {

// The text without leading and trailing blanks (spaces).
std::string TrimBlanks(std::string_view text);
// The text without leading and trailing spaces and tabs, as a configuration line is read.
std::string TrimSpacesAndTabs(std::string_view text);

// A whole number written in decimal, blanks around it allowed; nullopt for anything else.
std::optional<long long> WholeNumber(std::string_view text);

// How a tick box is stored, and how a stored value ticks it: a whole number other than 0
// ticks it; anything that is not a whole number leaves it clear.
std::string TickSetting(bool ticked);
bool TickFromSetting(std::string_view stored);

// A flag setting that holds the number 1.
bool SettingIsOne(std::string_view stored);

// The two ways a stored flag is read: a tick box shows any whole number but 0 as ticked,
// while the item file reader acts only on the number 1.
enum class FlagReading { TickBox, NumberOne };
bool FlagFromSetting(std::string_view stored, FlagReading reading);

} // namespace tolvari
