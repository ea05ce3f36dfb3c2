#pragma once
// The name rules both kinds of web keep: an entry of a folder is named by one path segment, and
// a folder's path below the web's root joins those names with '/'.
#include "platform/errors.h"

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

} // namespace fphost
