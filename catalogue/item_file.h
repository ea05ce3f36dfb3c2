#pragma once
// The merchant's item file: one product per line, fields split by one separator character,
// the product code first. Its bytes are Windows-1252; lines end at CR, LF or CR LF.
#include "platform/errors.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvari {

// "Tab", "Semicolon" or "Comma"; any other name gives no separator.
std::optional<char> ItemSeparator(std::string_view typeName);

struct ItemFileOptions {
    std::optional<char> separator;
    bool removeHeader = false; // the first line is dropped, whatever it holds
    bool removeQuotes = false; // every double quote is removed, inside fields too
};

// Writes the cleaned text to `scratch` (every kept line followed by CR LF, then one more
// CR LF) and gives, in file order, the text before the first separator of each of its lines
// whose trimmed form is not empty, untrimmed and converted to UTF-8.
std::vector<std::string> CleanItemText(std::string_view itemBytes, const ItemFileOptions& options,
                                       std::ostream& scratch);

// A file of the product list that failed, named by its path.
class CatalogueFileError : public fp::FileError {
public:
    CatalogueFileError(const std::string& what, std::string path)
        : fp::FileError(what + path), path(std::move(path)) {}
    const std::string path;
};

// The item file could not be opened or read.
class ItemFileUnreadable : public CatalogueFileError {
public:
    explicit ItemFileUnreadable(std::string path)
        : CatalogueFileError("cannot read the item file ", std::move(path)) {}
};

// The scratch file could not be written.
class ScratchFileUnwritable : public CatalogueFileError {
public:
    explicit ScratchFileUnwritable(std::string path)
        : CatalogueFileError("cannot write the scratch file ", std::move(path)) {}
};

// Reads the item file, writes its cleaned text to the scratch file and gives the product codes.
std::vector<std::string> LoadProductCodes(const std::string& itemFile, const ItemFileOptions& options,
                                          const std::string& scratchFile);

} // namespace tolvari
