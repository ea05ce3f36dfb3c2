#pragma once
// Small file-system helpers shared inside the platform library.
#include <string>
#include <sys/types.h>

namespace fp::detail {

// Creates the folder and every missing parent with `mode`; raises fp::FileError.
void makeFolders(const std::string& path, mode_t mode);
// The folder part of a path ("." when it has none).
std::string folderOf(const std::string& path);
// The text of errno for a message.
std::string errnoText(int error);
// $HOME, or the user database's home folder when it is not set.
std::string homeFolder();
// An XDG base folder: the variable when it holds an absolute path, else $HOME/`fallback`.
std::string xdgFolder(const char* variable, const char* fallback);

} // namespace fp::detail
