#pragma once
// One UTF-8 reader and writer for every conversion of the platform and the host.
#include <cstddef>
#include <string>
#include <string_view>

namespace fp {

struct Utf8Sequence {
    char32_t codePoint = 0;
    std::size_t length = 0; // 0 when malformed
};

// The sequence at `at`, refusing overlong forms, surrogates, values above U+10FFFF and a
// sequence cut short by the end of the text.
Utf8Sequence decodeUtf8(std::string_view text, std::size_t at);
void appendUtf8(std::string& out, char32_t codePoint);

} // namespace fp
