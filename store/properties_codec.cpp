/*
 * Converts between four strings and the bytes of the properties file, without trimming or checking
 * the values.
 */
#include "store/properties_codec.h"

#include "platform/ansi.h"
#include "platform/errors.h"

#include <algorithm>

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
    const auto all = fp::splitLines(bytes);
    // The array's own size is the limit, so three lines fail, while a fifth is left out by the
    // copy below.
    if (all.size() < PropertiesLines().size())
        throw fp::FileError(kTooFewLines);
    PropertiesLines lines;
    std::copy_n(all.begin(), lines.size(), lines.begin());
    return lines;
}

} // namespace tolvari::store
