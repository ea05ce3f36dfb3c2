#include "catalogue/item_file.h"

#include "platform/ansi.h"
#include "store/store_properties.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace tolvari {

namespace {

constexpr char kQuote = '"';
constexpr char kBlank = ' ';
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kScratchBufferSize = 1u << 20;

bool isBlankOnly(std::string_view text)
{
    return text.find_first_not_of(kBlank) == std::string_view::npos;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string toUtf8(std::string_view ansi)
{
    return isAscii(ansi) ? std::string(ansi) : fp::ansiToUtf8(ansi);
}

// Walks the lines of a text, each without its line end (CR, LF or CR LF).
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool next(std::string_view& line)
    {
        if (pos_ >= text_.size())
            return false;
        const auto end = lineEnd(pos_);
        if (end == std::string_view::npos) {
            line = text_.substr(pos_);
            pos_ = text_.size();
            return true;
        }
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
            ++pos_;
        return true;
    }

private:
    // A plain scan: find_first_of tests every character against the set with a call.
    std::size_t lineEnd(std::size_t from) const
    {
        for (std::size_t i = from; i < text_.size(); ++i)
            if (text_[i] == '\r' || text_[i] == '\n')
                return i;
        return std::string_view::npos;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Lines in the text (CR LF is one line end), so that the list of codes is allocated once.
std::size_t lineCountBound(std::string_view text)
{
    std::size_t lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    return lines;
}

std::string_view withoutQuotes(std::string_view line, std::string& storage)
{
    if (line.find(kQuote) == std::string_view::npos)
        return line;
    storage.clear();
    for (char c : line)
        if (c != kQuote)
            storage += c;
    return storage;
}

// A folder opens like a file and reports a size no read can fill, and a pipe blocks the
// opening; only a plain file is an item file.
bool isPlainFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::string readWholeFile(const std::string& path)
{
    if (!isPlainFile(path))
        throw ItemFileUnreadable(path);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw ItemFileUnreadable(path);
    const auto size = static_cast<std::size_t>(in.tellg());
    std::string bytes(size, '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        throw ItemFileUnreadable(path);
    return bytes;
}

} // namespace

std::optional<char> ItemSeparator(std::string_view typeName)
{
    if (typeName == store::kTypeTab)
        return '\t';
    if (typeName == store::kTypeSemicolon)
        return ';';
    if (typeName == store::kTypeComma)
        return ',';
    return std::nullopt;
}

std::vector<std::string> CleanItemText(std::string_view itemBytes, const ItemFileOptions& options,
                                       std::ostream& scratch)
{
    std::vector<std::string> codes;
    codes.reserve(lineCountBound(itemBytes));
    LineReader reader(itemBytes);
    std::string_view line;
    if (options.removeHeader)
        reader.next(line);
    std::string unquoted;
    while (reader.next(line)) {
        if (options.removeQuotes)
            line = withoutQuotes(line, unquoted);
        scratch.write(line.data(), static_cast<std::streamsize>(line.size()));
        scratch.write(kLineEnd.data(), kLineEnd.size());
        if (!options.separator)
            continue;
        const auto cut = line.find(*options.separator);
        if (cut == std::string_view::npos)
            continue;
        const auto code = line.substr(0, cut);
        if (!isBlankOnly(code))
            codes.push_back(toUtf8(code));
    }
    scratch.write(kLineEnd.data(), kLineEnd.size());
    return codes;
}

std::vector<std::string> LoadProductCodes(const std::string& itemFile, const ItemFileOptions& options,
                                          const std::string& scratchFile)
{
    const std::string bytes = readWholeFile(itemFile);
    auto buffer = std::make_unique<char[]>(kScratchBufferSize);
    std::ofstream scratch;
    scratch.rdbuf()->pubsetbuf(buffer.get(), kScratchBufferSize);
    scratch.open(scratchFile, std::ios::binary | std::ios::trunc);
    if (!scratch)
        throw ScratchFileUnwritable(scratchFile);
    auto codes = CleanItemText(bytes, options, scratch);
    scratch.close();
    if (!scratch)
        throw ScratchFileUnwritable(scratchFile);
    return codes;
}

} // namespace tolvari
