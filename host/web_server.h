#pragma once
// Webs on a server, read and written over WebDAV (host/webdav.h). Listed in the same order as
// webs on disk: in each folder the subfolders first, then the files, each group in byte-wise
// order of the names. The Folders and Files of one folder object share one PROPFIND, kept for
// at most a second, so that a walk asks the server once per folder; an Add through the object
// reads afresh. A walk is bounded as every walk is (host/walk_guard.h).
#include "host/page_store.h"
#include "host/webdav.h"
#include "platform/objectmodel.h"

#include <memory>
#include <optional>
#include <string>

namespace fphost {

bool isServerAddress(const std::string& address);

// Opens the web at an http(s) address; raises fp::HostError when it cannot be listed.
std::shared_ptr<fp::Web> openServerWeb(const std::string& address);

// Makes a new web at the address: the folder (which must not exist) and a starter page.
void createServerWeb(const std::string& address, const std::string& starterName, const std::string& starterPage);

// The address of the web's root folder; nullopt for a web that is not on a server.
std::optional<dav::Address> serverWebAddress(const fp::Web& web);

// The address of the page at `relative` ("news/today.htm") in the web at `root`. Raises
// fp::HostError for a path that is empty, absolute or climbs out of the web.
dav::Address serverPageAddress(const dav::Address& root, const std::string& relative);

// A page of a server web: read by GET, remembering its entity tag; written by PUT only while the
// server's copy is still the one read (If-Match), else PageChangedOnServer. A tag the server
// marks weak (a file changed within the last second) cannot be matched: before writing over one
// the store asks for the current tag, refuses when it names other content, and writes without
// the condition only while the server still marks it weak.
std::unique_ptr<PageStore> serverPageStore(const dav::Address& page);

} // namespace fphost
