#pragma once
// Loading a picture (GIF, PNG, ...) from a file for a command-bar button.
#include "platform/objectmodel.h"

#include <memory>
#include <string>

namespace fp {

// Raises fp::FileError when the file is missing or not a readable picture.
std::shared_ptr<Picture> LoadPicture(const std::string& path);

} // namespace fp
