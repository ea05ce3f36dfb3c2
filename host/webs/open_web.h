#pragma once
// The one place that makes a web of a location and so knows the kinds: an http(s) address is a
// web on a server, "file://" and a folder or a folder is a web on disk; an address of another
// scheme is refused. The location is taken as given: reading "~" or a relative folder is the
// caller's (locationAsMeant).
#include "host/webs/host_web.h"

#include <memory>
#include <string>

namespace fphost {

// The page a new web starts with.
inline constexpr const char* kStarterPageName = "index.htm";

// Opens the web at the location; raises fp::HostError when it is not there or cannot be read.
std::shared_ptr<HostWeb> openWebAt(const std::string& location);

// Raises fp::HostError when what is at the location already rules out a new web there (a folder
// that is not empty); nothing is made. A server is only asked by newWebAt.
void checkNewWebAt(const std::string& location);
// Makes a new web at the location (a folder that is missing or empty, or a server folder that is
// not there yet) with the starter page, and opens it.
std::shared_ptr<HostWeb> newWebAt(const std::string& location);

// Whether the location names a folder on disk that is no longer there. A web on a server is not
// asked: it is known only by opening it; an address of another scheme is no folder either.
bool webFolderGone(const std::string& location);

// The web as one of the host's own kinds, or nullptr for a web the host did not make.
const HostWeb* hostWebOf(const fp::Web& web);

} // namespace fphost
