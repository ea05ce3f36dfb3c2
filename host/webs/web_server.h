#pragma once
// Webs on a server, read and written over WebDAV (host/webdav.h). Listed in the same order as
// webs on disk: in each folder the subfolders first, then the files, each group in byte-wise
// order of the names. The Folders and Files of one folder object share one PROPFIND, kept for
// at most a second, so that a walk asks the server once per folder; an Add through the object
// reads afresh. A walk is bounded as every walk is (host/walk_guard.h).
//
// Its pages (HostWeb::pageStore): read by GET, remembering the entity tag; saved under an
// exclusive write lock (LOCK, then HEAD: the tag must still name the content read, else
// PageChangedOnServer; then PUT carrying the lock and the tag; UNLOCK, after a failure too). A
// lock another author holds fails the save by the page's name. A server that does not lock gets
// the same check without it (If-Match, or no condition while the server marks the tag weak), and
// the user is told once. Files.Add over a file and WriteBytes go the same way, over the version
// this host last read or found (Find) of that file.
#include "host/webs/host_web.h"
#include "host/webs/webdav.h"
#include "platform/objectmodel.h"

#include <functional>
#include <memory>
#include <string>

namespace fphost {

bool isServerAddress(const std::string& address);

// Opens the web at an http(s) address; raises fp::HostError when it cannot be listed.
std::shared_ptr<HostWeb> openServerWeb(const std::string& address);

// Makes a new web at the address: the folder (which must not exist) and a starter page.
void createServerWeb(const std::string& address, const std::string& starterName, const std::string& starterPage);

// The address of the page at `relative` ("news/today.htm") in the web at `root`. Raises
// fp::HostError for a path that is empty, absolute or climbs out of the web.
dav::Address serverPageAddress(const dav::Address& root, const std::string& relative);

// Where what a server's saves want the user to know goes (a server that does not lock, a lock
// that could not be released); standard error until one is set.
void setServerNotes(std::function<void(const std::string&)> tell);

} // namespace fphost
