#pragma once
// The four-line layout of the properties file, on its single-byte text: merchant ID,
// scrambled password, item file, item file type. Lines are written with CR LF and end at
// CR, LF or CR LF when read.
#include <array>
#include <string>
#include <string_view>

namespace tolvari::store {

using PropertiesLines = std::array<std::string, 4>;

std::string encodePropertiesLines(const PropertiesLines& lines);
// Lines after the fourth are ignored; raises fp::FileError when there are fewer than four.
PropertiesLines decodePropertiesLines(std::string_view bytes);

} // namespace tolvari::store
