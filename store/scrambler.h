#pragma once
// The additive scrambler that hides the password in the properties file. It works on
// single-byte (Windows-1252) codes; the key repeats, its second character pairing with the
// text's first.
#include <string>
#include <string_view>

namespace tolvari::store {

std::string EncodePassword(std::string_view ansiText, std::string_view key);
std::string DecodePassword(std::string_view ansiText, std::string_view key);

// True when the scrambled form of the password would hold CR or LF and so break its line.
bool scrambledBreaksLine(std::string_view ansiPassword, std::string_view key);

} // namespace tolvari::store
