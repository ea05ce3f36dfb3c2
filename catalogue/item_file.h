#pragma once
// The merchant's item file: one product per line, fields split by one separator character,
// the product code first. Its bytes are Windows-1252; lines end at CR, LF or CR LF.
#include "platform/errors.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Where the cleaned text goes; pieces arrive in order.
class ScratchSink {
public:
    virtual ~ScratchSink() = default;
    virtual void write(std::string_view piece) = 0;
};

// Memory for the product codes of one item file, reserved for as many bytes as the file
// holds (its codes never take more) and taken from the system only as the codes fill it;
// from a large page on, in large pages where the system gives them. Raises std::bad_alloc
// when there is not enough address space.
class CodeBytes {
public:
    CodeBytes() = default;
    explicit CodeBytes(std::size_t capacity);
    CodeBytes(CodeBytes&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)),
          size_(std::exchange(other.size_, 0))
    {
    }
    CodeBytes& operator=(CodeBytes&& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(capacity_, other.capacity_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~CodeBytes();

    char* data() const { return data_; }
    std::size_t size() const { return size_; }
    void resize(std::size_t size) { size_ = size; }

private:
    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

// The product codes of one item file, in file order, held one after another, each followed
// by the separator; a code is the place where it starts.
class ProductCodes {
public:
    ProductCodes() = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The code as the item file holds it (Windows-1252).
    std::string_view operator[](std::size_t index) const;
    // The code as UTF-8 text, for showing.
    std::string text(std::size_t index) const;

private:
    friend class ItemTextCleaner;
    ProductCodes(CodeBytes bytes, char separator) : bytes_(std::move(bytes)), separator_(separator) {}

    // Where the next code is written; there is room for as many bytes as its line holds.
    char* next() const { return bytes_.data() + bytes_.size(); }
    // Keeps the code written from next() up to `end`, and the separator after it.
    void keep(char* end);
    void add(std::uint32_t start);
    std::uint32_t start(std::size_t index) const;

    // Every kCheckpointEvery-th code's start is kept whole; the others as the distance from
    // the code before, a byte for a code shorter than 127: a million codes take about a
    // megabyte, and any code is found by reading at most kCheckpointEvery - 1 distances.
    static constexpr std::size_t kCheckpointEvery = 64;
    struct Checkpoint {
        std::uint32_t start;
        std::uint32_t stepsAt;
    };

    CodeBytes bytes_;
    char separator_ = '\0';
    std::vector<std::uint8_t> steps_;
    std::vector<Checkpoint> checkpoints_;
    std::size_t size_ = 0;
    std::uint32_t lastStart_ = 0;
};

// The longest item file read: every code is placed by a 32-bit offset.
inline constexpr std::size_t kMaxItemFileBytes = UINT32_MAX;

// How much of an item file is read and cleaned at a time; a longer line widens it.
inline constexpr std::size_t kItemWindowBytes = 256 * 1024;

// Writes the cleaned text to `scratch` (every kept line followed by CR LF, then one more
// CR LF) and gives, in file order, the text before the first separator of each of its lines
// whose trimmed form is not empty, untrimmed. `itemBytes` is at most kMaxItemFileBytes long;
// it is looked at `windowBytes` at a time, as a file is.
ProductCodes CleanItemText(std::string_view itemBytes, const ItemFileOptions& options,
                           ScratchSink& scratch, std::size_t windowBytes = kItemWindowBytes);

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

// The item file is longer than kMaxItemFileBytes or than the memory free to read it with.
class ItemFileTooLarge : public CatalogueFileError {
public:
    explicit ItemFileTooLarge(std::string path)
        : CatalogueFileError("the item file is too large: ", std::move(path)) {}
};

// The scratch file could not be written.
class ScratchFileUnwritable : public CatalogueFileError {
public:
    explicit ScratchFileUnwritable(std::string path)
        : CatalogueFileError("cannot write the scratch file ", std::move(path)) {}
};

// Reads the item file, writes its cleaned text to the scratch file and gives the product codes.
ProductCodes LoadProductCodes(const std::string& itemFile, const ItemFileOptions& options,
                              const std::string& scratchFile);

// The same product codes, for a reader that needs no cleaned text: no scratch file is written.
ProductCodes ReadProductCodes(const std::string& itemFile, const ItemFileOptions& options);

} // namespace tolvari
