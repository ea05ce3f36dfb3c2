#pragma once
// The name rules both kinds of web keep: an entry of a folder is named by one path segment, a
// folder's path below the web's root joins those names with '/', and a page is named by its path
// below the root.
#include "platform/errors.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>

namespace fphost {

// Not empty, not "." or "..", and no '/': a name of one entry directly inside a folder.
inline bool isEntryName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Raises fp::HostError for a name that `isValid` (the web's own rule) refuses.
inline void checkFolderName(const std::string& name, bool (*isValid)(const std::string&) = isEntryName)
{
    if (!isValid(name))
        throw fp::HostError("\"" + name + "\" is not a valid folder name.");
}

// "news/today": `name` below the folder at `parent` ("" for the root).
inline std::string joinRelative(const std::string& parent, const std::string& name)
{
    return parent.empty() ? name : parent + "/" + name;
}

// Whether the location is an address: "scheme://...", as RFC 3986 spells a scheme.
inline bool hasScheme(const std::string& location)
{
    const auto end = location.find("://");
    return end != std::string::npos && end > 0 && std::isalpha(static_cast<unsigned char>(location[0])) &&
           std::all_of(location.begin(), location.begin() + static_cast<std::ptrdiff_t>(end), [](unsigned char c) {
               return std::isalnum(c) || c == '+' || c == '-' || c == '.';
           });
}

// Raises fp::HostError for a page path that is empty or absolute.
inline void checkPagePath(const std::string& relative)
{
    if (relative.empty() || relative.front() == '/')
        throw fp::HostError("A page is named by its path below the web's folder, not \"" + relative + "\".");
}

// The refusal of a page path that leads out of the web.
inline fp::HostError pageOutsideWeb(const std::string& relative)
{
    return fp::HostError("The page " + relative + " is not inside the web.");
}

} // namespace fphost
