#include "store/properties_codec.h"

#include "platform/errors.h"

namespace tolvari::store {

namespace {
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kTooFewLines = "The store properties file holds fewer than four lines.";
} // namespace

std::string encodePropertiesLines(const PropertiesLines& lines)
{
    std::string bytes;
    for (const auto& line : lines)
        bytes.append(line).append(kLineEnd);
    return bytes;
}

PropertiesLines decodePropertiesLines(std::string_view bytes)
{
    PropertiesLines lines;
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < lines.size() && start < bytes.size()) {
        const auto end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines[count++] = std::string(bytes.substr(start));
            start = bytes.size();
            break;
        }
        lines[count++] = std::string(bytes.substr(start, end - start));
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    if (count < lines.size())
        throw fp::FileError(kTooFewLines);
    return lines;
}

} // namespace tolvari::store
