#pragma once
// The item file a web's store settings name and the cleaning it is read with: the product list
// and the web's check read it the same way.
#include "catalogue/item_file.h"

#include <optional>
#include <string>

namespace tolvari {

struct WebItemFile {
    std::string path;
    ItemFileOptions options;
};

// The item file of the web whose settings section this is; nullopt when it has none.
std::optional<WebItemFile> WebItemFileOf(const std::string& section);

} // namespace tolvari
