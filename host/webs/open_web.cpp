#include "host/webs/open_web.h"

#include "host/webs/web_disk.h"
#include "host/webs/web_server.h"

#include <filesystem>

namespace fphost {

namespace {

constexpr const char* kStarterPage =
    "<html>\r\n<head>\r\n<title>New Page</title>\r\n</head>\r\n<body>\r\n</body>\r\n</html>\r\n";

// The folder of a location that is no server address.
std::string diskFolderOf(const std::string& location)
{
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
    return openWebAt(location);
}

bool webFolderGone(const std::string& location)
{
    std::error_code ec;
    return !isServerAddress(location) && !std::filesystem::is_directory(diskFolderOf(location), ec);
}

// Every web the host opens is made here, as one of its own kinds.
WebWrites* writesOf(const fp::Web& web)
{
    const auto* own = dynamic_cast<const HostWeb*>(&web);
    return own ? &own->writes() : nullptr;
}

} // namespace fphost
