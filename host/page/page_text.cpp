#include "host/page/page_text.h"

#include "platform/ansi.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace fphost {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The bytes of the eight at `at` that begin a character: all but the continuation bytes
// (10xxxxxx). A page of ten megabytes is counted eight bytes at a step.
int charStartsInWord(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t continuation = (word & ~(word << 1) & 0x8080808080808080ULL) >> 7;
    // The sum of the eight bytes, each 0 or 1, in the top byte: no popcount instruction needed.
    return 8 - static_cast<int>((continuation * 0x0101010101010101ULL) >> 56);
}

} // namespace

DecodedPage decodePage(std::string_view bytes)
{
    if (fp::isValidUtf8(bytes))
        return {std::string(bytes), PageEncoding::Utf8};
    return {fp::ansiToUtf8(bytes), PageEncoding::Windows1252};
}

DecodedPage decodeOwnedPage(std::string bytes)
{
    if (fp::isValidUtf8(bytes))
        return {std::move(bytes), PageEncoding::Utf8};
    return {fp::ansiToUtf8(bytes), PageEncoding::Windows1252};
}

std::optional<std::string> decodePageAs(const std::string& bytes, PageEncoding encoding)
{
    if (encoding == PageEncoding::Utf8)
        return fp::isValidUtf8(bytes) ? std::optional(bytes) : std::nullopt;
    std::string text = fp::ansiToUtf8(bytes);
    if (fp::utf8ToAnsi(text) != bytes)
        return std::nullopt;
    return text;
}

std::string encodePage(const std::string& text, PageEncoding encoding)
{
    return encoding == PageEncoding::Utf8 ? text : fp::utf8ToAnsi(text);
}

std::size_t byteOffsetOfChar(std::string_view utf8, std::size_t index)
{
    // Character 0 starts at byte 0, whatever that byte is; each next one at the next byte
    // that is not a continuation.
    if (index == 0 || utf8.empty())
        return 0;
    const char* const bytes = utf8.data();
    std::size_t wanted = index;
    std::size_t at = 1;
    for (; at + 8 <= utf8.size(); at += 8) {
        const auto starts = static_cast<std::size_t>(charStartsInWord(bytes + at));
        if (starts >= wanted)
            break;
        wanted -= starts;
    }
    for (; at < utf8.size(); ++at)
        if (!isContinuation(static_cast<unsigned char>(bytes[at])) && --wanted == 0)
            return at;
    return utf8.size();
}

std::size_t charIndexOfByte(std::string_view utf8, std::size_t offset)
{
    const std::size_t end = std::min(offset, utf8.size());
    std::size_t count = 0;
    std::size_t at = 0;
    for (; at + 8 <= end; at += 8)
        count += static_cast<std::size_t>(charStartsInWord(utf8.data() + at));
    for (; at < end; ++at)
        if (!isContinuation(static_cast<unsigned char>(utf8[at])))
            ++count;
    return count;
}

std::size_t charCount(std::string_view utf8)
{
    return charIndexOfByte(utf8, utf8.size());
}

namespace {

// The name's extension ("." and after) in lower case; empty for none, or a name that is one.
std::string extensionOf(std::string_view name)
{
    const auto slash = name.find_last_of('/');
    const auto base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const auto dot = base.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    std::string extension(base.substr(dot));
    for (auto& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

template <std::size_t N>
bool hasExtensionOf(std::string_view name, const std::string_view (&extensions)[N])
{
    const std::string extension = extensionOf(name);
    return !extension.empty() && std::find(std::begin(extensions), std::end(extensions), extension) != std::end(extensions);
}

} // namespace

bool isHtmlPageName(std::string_view name)
{
    static constexpr std::string_view kHtmlExtensions[] = {".htm",  ".html", ".shtml", ".shtm", ".stm", ".xhtml",
                                                           ".asp",  ".aspx", ".php",   ".jsp",  ".cfm"};
    return hasExtensionOf(name, kHtmlExtensions);
}

bool isTextPageName(std::string_view name)
{
    static constexpr std::string_view kOtherTextExtensions[] = {".css", ".js", ".txt", ".xml"};
    return isHtmlPageName(name) || hasExtensionOf(name, kOtherTextExtensions);
}

bool isPictureName(std::string_view name)
{
    static constexpr std::string_view kPictureExtensions[] = {".gif", ".jpg", ".jpeg", ".jpe", ".png",
                                                              ".bmp", ".ico", ".svg",  ".webp"};
    return hasExtensionOf(name, kPictureExtensions);
}

} // namespace fphost
