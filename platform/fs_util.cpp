/*
 * Creates folders, splits paths and finds the user's base folders with plain POSIX calls,
 * reporting failures as the platform's own exceptions.
 */
#include "platform/fs_util.h"

#include "platform/errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fp::detail {

std::string errnoText(int error)
{
    return std::strerror(error);
}

void makeFolders(const std::string& path, mode_t mode)
{
    // Starts at 1 so that a leading slash does not yield an empty prefix: /a/b makes /a, then
    // /a/b.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        const std::string prefix = path.substr(0, at);
        // EEXIST also comes back for a plain file of that name, so the check after the loop is
        // what proves the result is a folder. An empty path skips the loop and fails there too.
        if (::mkdir(prefix.c_str(), mode) == 0 || errno == EEXIST)
            continue;
        throw FileError("The folder " + prefix + " could not be created: " + errnoText(errno));
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw FileError("The folder " + path + " could not be created: it is not a folder");
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For /etc the part before the slash is empty, but the folder is the root.
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    throw Error("The home folder is not known: HOME is not set");
}

std::string xdgFolder(const char* variable, const char* fallback)
{
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    return homeFolder() + "/" + fallback;
}

} // namespace fp::detail
