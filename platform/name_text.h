#pragma once
// File names are bytes, and not every byte sequence is UTF-8. These carry any name through a
// QString (a tree node's text, a text box) and back unchanged: UTF-8 as its characters, and
// each byte that is not part of valid UTF-8 as the lone surrogate U+DC80 to U+DCFF, which no
// valid text holds.
#include <QString>

#include <string>
#include <string_view>

namespace fp {

QString textFromBytes(std::string_view bytes);
// The inverse of textFromBytes; any other text gives its UTF-8 (a lone surrogate outside
// U+DC80 to U+DCFF becomes U+FFFD).
std::string bytesFromText(const QString& text);

} // namespace fp
