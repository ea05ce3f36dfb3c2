/*
 * Converts identifiers between their braced text and 16 bytes, and defines the well-known
 * interface ids. Both directions walk the same shape string, where an X stands for a hex digit and
 * other characters must match exactly. The bytes follow the order of the text.
 */
#include "platform/com.h"

#include <cctype>
#include <cstdio>

namespace fp {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

constexpr const char* kGuidShape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";

} // namespace

std::optional<Guid> Guid::parse(const std::string& text)
{
    const std::string shape = kGuidShape;
    if (text.size() != shape.size())
        return std::nullopt;
    Guid guid;
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] != 'X') {
            if (text[i] != shape[i])
                return std::nullopt;
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0)
            return std::nullopt;
        auto& byte = guid.bytes[nibble / 2];
        // The even digit fills the high half and the odd one joins it: "B6" gives 0xB0, then 0xB6.
        byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4 : byte | value);
        ++nibble;
    }
    return guid;
}

std::string Guid::toString() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = kGuidShape;
    std::size_t nibble = 0;
    for (auto& c : text) {
        if (c != 'X')
            continue;
        const auto byte = bytes[nibble / 2];
        c = digits[nibble % 2 == 0 ? byte >> 4 : byte & 0x0F];
        ++nibble;
    }
    return text;
}

// The dereference needs a well-formed literal, since parse gives nullopt for a malformed one.
const Guid IID_IUnknown = *Guid::parse("{00000000-0000-0000-C000-000000000046}");
const Guid IID_IClassFactory = *Guid::parse("{00000001-0000-0000-C000-000000000046}");
const Guid IID_IDTExtensibility2 = *Guid::parse("{B65AD801-ABAF-11D0-BB8B-00A0C90F2744}");

} // namespace fp
