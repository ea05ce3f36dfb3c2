#pragma once
// A page the web does not have yet: its path checked free below the web's root, and the starter
// page it begins as, in the encoding the web's pages are kept in.
#include "host/page/page_text.h"
#include "platform/objectmodel.h"

#include <string>

namespace fphost {

// A web's home page, the first of these that it has.
inline constexpr const char* kHomePages[] = {"index.htm", "index.html", "default.htm"};

// Raises fp::HostError unless the path is below the web's root, in a folder the web has, and
// the web has no file or folder there.
void checkNameFree(const fp::Web& web, const std::string& relativePath);
// The encoding the web's pages are kept in: its home page's (UTF-8 when it has none).
PageEncoding webEncoding(const fp::Web& web);
// A new page that declares its encoding.
std::string starterPage(PageEncoding encoding);

} // namespace fphost
