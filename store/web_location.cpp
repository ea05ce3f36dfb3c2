/*
 * Tells disk webs from others by a case-sensitive search of the Url's text, and builds the folder
 * name from the same text without touching the disk.
 */
#include "store/web_location.h"

#include <string_view>

namespace tolvari::store {

namespace {
constexpr std::string_view kFileScheme = "file:///";
}

bool isDiskWeb(const std::string& url)
{
    return url.find(kFileScheme) != std::string::npos;
}

std::string diskWebFolder(const std::string& url)
{
    std::string folder = "/";
    std::size_t start = 0;
    for (auto found = url.find(kFileScheme); found != std::string::npos;
         found = url.find(kFileScheme, start)) {
        folder.append(url, start, found - start);
        start = found + kFileScheme.size();
    }
    folder.append(url, start);
    return folder;
}

} // namespace tolvari::store
