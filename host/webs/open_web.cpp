/*
 * Sorts a location by its prefix and hands it to the disk or the server functions, so callers get
 * a HostWeb without choosing a kind. A server address is recognised first; what remains goes
 * through diskFolderOf, which refuses other schemes and strips the file prefix. No state is kept
 * between calls.
 */
#include "host/webs/open_web.h"

#include "host/webs/web_disk.h"
#include "host/webs/web_names.h"
#include "host/webs/web_server.h"
#include "platform/errors.h"

#include <filesystem>

namespace fphost {

namespace {

constexpr const char* kStarterPage =
    "<html>\r\n<head>\r\n<title>New Page</title>\r\n</head>\r\n<body>\r\n</body>\r\n</html>\r\n";

constexpr const char* kNoWebLocation = "A web is a folder, file:// and a folder, or an http or https address, not \"";

// An address that names neither a folder nor a server web ("ftp://...").
bool isOtherAddress(const std::string& location)
{
    return hasScheme(location) && location.rfind(kFileUrlPrefix, 0) != 0 && !isServerAddress(location);
}

// The folder of a location that is no server address.
std::string diskFolderOf(const std::string& location)
{
    if (isOtherAddress(location))
        throw fp::HostError(kNoWebLocation + location + "\".");
    const std::string fileUrl = kFileUrlPrefix;
    return location.rfind(fileUrl, 0) == 0 ? location.substr(fileUrl.size()) : location;
}

} // namespace

std::shared_ptr<HostWeb> openWebAt(const std::string& location)
{
    if (isServerAddress(location))
        return openServerWeb(location);
    return openDiskWeb(diskFolderOf(location));
}

void checkNewWebAt(const std::string& location)
{
    if (!isServerAddress(location))
        checkNewDiskWeb(diskFolderOf(location));
}

std::shared_ptr<HostWeb> newWebAt(const std::string& location)
{
    if (isServerAddress(location))
        createServerWeb(location, kStarterPageName, kStarterPage);
    else
        createDiskWeb(diskFolderOf(location), kStarterPageName, kStarterPage);
    // An error while making the web skips this step; an error here leaves the new web in place.
    return openWebAt(location);
}

bool webFolderGone(const std::string& location)
{
    std::error_code ec;
    // Tested before diskFolderOf, which would throw for another scheme where this function answers
    // false.
    if (isServerAddress(location) || isOtherAddress(location))
        return false;
    return !std::filesystem::is_directory(diskFolderOf(location), ec);
}

// Every web the host opens is made here, as one of its own kinds.
const HostWeb* hostWebOf(const fp::Web& web)
{
    return dynamic_cast<const HostWeb*>(&web);
}

// The pointer stays owned by the web, so it must not be used after the web is gone.
WebWrites* writesOf(const fp::Web& web)
{
    const auto* own = hostWebOf(web);
    return own ? &own->writes() : nullptr;
}

} // namespace fphost
