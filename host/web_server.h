#pragma once
// Webs on a server, read through the server's directory-index pages: a link whose target
// ends with '/' is a subfolder, any other plain relative link a file. Listed in the same
// order as webs on disk. Nothing can be copied into them.
#include "platform/objectmodel.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fphost {

struct IndexListing {
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

// The entries an index page links to, by their decoded names; links to other folders,
// queries, fragments and absolute addresses are left out.
IndexListing parseDirectoryIndex(std::string_view html);

bool isServerAddress(const std::string& address);

// Opens the web at an http(s) address; raises fp::HostError when it cannot be read.
std::shared_ptr<fp::Web> openServerWeb(const std::string& address);

} // namespace fphost
