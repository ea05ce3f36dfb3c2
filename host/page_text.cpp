/*
 * Reads a page's bytes into UTF-8 and writes them back in the encoding they had, converts between
 * byte and character offsets, and tells HTML pages by their names. The offset functions count
 * every byte that does not continue a character, so they expect UTF-8 such as decodePage gives.
 */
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

} // namespace

DecodedPage decodePage(std::string_view bytes)
{
    // Plain ASCII is valid UTF-8 too, so a page counts as Windows-1252 only when some byte
    // sequence in it rules UTF-8 out.
    if (fp::isValidUtf8(bytes))
        return {std::string(bytes), PageEncoding::Utf8};
    return {fp::ansiToUtf8(bytes), PageEncoding::Windows1252};
}

std::string encodePage(const std::string& text, PageEncoding encoding)
{
    return encoding == PageEncoding::Utf8 ? text : fp::utf8ToAnsi(text);
}

// Steps over a lead byte and its continuation bytes once per character; an index past the end
// gives the size.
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

// An offset inside a character counts that character: in "é", offset 1 gives 1.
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
    // A dot at the start makes a hidden file's name, not an extension.
    if (dot == std::string_view::npos || dot == 0)
        return false;
    std::string extension(base.substr(dot));
    // tolower is undefined for negative values, which a plain char may hold.
    for (auto& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(std::begin(kHtmlExtensions), std::end(kHtmlExtensions), extension) != std::end(kHtmlExtensions);
}

} // namespace fphost
