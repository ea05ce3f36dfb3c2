#pragma once
// The host's version text as a number, for the toolbar's version gate.
#include <string_view>

namespace tolvari {

// The longest prefix of `text` that reads as a decimal number (digits, optionally a point and
// more digits); 0 when the text does not begin with one. "5.0.2.1234" gives 5.
double LeadingNumber(std::string_view text);

} // namespace tolvari
