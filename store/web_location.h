#pragma once
// Where a web lies: a web whose Url contains "file:///" lies on disk, in the folder named
// by "/" followed by the Url with every "file:///" removed.
#include <string>

namespace tolvari::store {

bool isDiskWeb(const std::string& url);
std::string diskWebFolder(const std::string& url);

} // namespace tolvari::store
