#include "host/page_text.h"

#include "platform/ansi.h"

#include <algorithm>
#include <cctype>

namespace fphost {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at `i`, or 0 when it is malformed.
std::size_t sequenceLength(std::string_view bytes, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned value = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        if (!isContinuation(next))
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto length = sequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

DecodedPage decodePage(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return {std::string(bytes), PageEncoding::Utf8};
    return {fp::ansiToUtf8(bytes), PageEncoding::Windows1252};
}

std::string encodePage(const std::string& text, PageEncoding encoding)
{
    return encoding == PageEncoding::Utf8 ? text : fp::utf8ToAnsi(text);
}

std::size_t byteOffsetOfChar(std::string_view utf8, std::size_t index)
{
    std::size_t offset = 0;
    for (std::size_t seen = 0; offset < utf8.size() && seen < index; ++seen) {
        ++offset;
        while (offset < utf8.size() && isContinuation(static_cast<unsigned char>(utf8[offset])))
            ++offset;
    }
    return offset;
}

std::size_t charIndexOfByte(std::string_view utf8, std::size_t offset)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < offset && i < utf8.size(); ++i)
        if (!isContinuation(static_cast<unsigned char>(utf8[i])))
            ++count;
    return count;
}

std::size_t charCount(std::string_view utf8)
{
    return charIndexOfByte(utf8, utf8.size());
}

bool isHtmlPageName(std::string_view name)
{
    static constexpr std::string_view kHtmlExtensions[] = {".htm",  ".html", ".shtml", ".shtm", ".stm", ".xhtml",
                                                           ".asp",  ".aspx", ".php",   ".jsp",  ".cfm"};
    const auto slash = name.find_last_of('/');
    const auto base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const auto dot = base.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    std::string extension(base.substr(dot));
    for (auto& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(std::begin(kHtmlExtensions), std::end(kHtmlExtensions), extension) != std::end(kHtmlExtensions);
}

} // namespace fphost
