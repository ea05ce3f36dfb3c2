/*
 * Works out where files live from what the system knows at run time: the dynamic loader tells
 * which module holds an address, and the XDG variables tell the per-user folders. Module paths go
 * through realpath, so symbolic links are resolved before the folder is taken. The working folder
 * is also prepared on disk, while the other functions just return paths.
 */
#include "platform/install.h"

#include "platform/errors.h"
#include "platform/fs_util.h"
#include "platform/private_files.h"

#include <dlfcn.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace fp {

namespace {

// An empty result means failure, with the reason left in errno for the caller's message.
std::string realPathOf(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return {};
    return resolved;
}

} // namespace

std::string modulePathOf(const void* addressInModule)
{
    Dl_info info{};
    if (::dladdr(addressInModule, &info) == 0 || !info.dli_fname)
        throw Error("The module that holds this code is not known");
    // The main program is named by argv[0] (or not at all); the kernel knows its real file.
    std::string name = info.dli_fname;
    // realpath would look for a name without a slash in the current folder, which need not hold
    // the program.
    if (name.empty() || name == program_invocation_name || name.find('/') == std::string::npos)
        name = "/proc/self/exe";
    const std::string resolved = realPathOf(name);
    if (resolved.empty())
        throw Error("The module file " + name + " could not be found: " + detail::errnoText(errno));
    return resolved;
}

std::string moduleFolderOf(const void* addressInModule)
{
    return detail::folderOf(modulePathOf(addressInModule));
}

std::string installPath(const std::string& folder, const std::string& backslashName)
{
    std::string name = backslashName;
    for (auto& c : name)
        if (c == '\\')
            c = '/';
    // "help\x.htm" and "\help\x.htm" give the same path; an empty name gives the folder with a
    // trailing '/'.
    if (name.empty() || name.front() != '/')
        name.insert(name.begin(), '/');
    return folder + name;
}

std::string configHome()
{
    return detail::xdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string stateHome()
{
    return detail::xdgFolder("XDG_STATE_HOME", ".local/state");
}

std::string workingFolder(const std::string& app)
{
    const std::string folder = stateHome() + "/" + app;
    preparePrivateFolder(folder);
    return folder;
}

} // namespace fp
