/*
 * Converts between Windows-1252 bytes and UTF-8, splits text into lines, and reads and writes
 * whole files on top of both. Reading goes from raw bytes through ansiToUtf8 to splitLines and
 * cannot fail on content, because each byte has a character. Writing joins the lines, encodes them
 * all and only then hands the bytes to the atomic writer, so text that cannot be encoded never
 * reaches the file. The functions keep no state between calls.
 */
#include "platform/ansi.h"

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/fs_util.h"
#include "platform/utf8.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <optional>
#include <unistd.h>

namespace fp {

namespace {

// Code points of the bytes 0x80..0x9F; the rest of Windows-1252 equals Latin-1. The five
// unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for their C1 control characters.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr const char* kCrLf = "\r\n";

char32_t decodeByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

std::optional<unsigned char> encodeCodePoint(char32_t cp)
{
    // These ranges have the same number as byte and as character. The rest is looked up in the
    // table: U+2122 sits at index 25 and gives 0x80 + 25 = 0x99. U+0080 is in neither place and
    // gives nothing, while U+0081 is in the table and gives 0x81.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

std::string hexCodePoint(char32_t cp)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

// Whether the eight bytes at `at` are all there and all ASCII.
bool isAsciiWord(std::string_view bytes, std::size_t at)
{
    std::uint64_t word = 0;
    if (at + sizeof word > bytes.size())
        return false;
    // memcpy reads the eight bytes at an offset of any alignment. The mask tests the top bit of
    // each byte, so the machine's byte order does not matter.
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

// The ANSI bytes of `text`, or the reason it has none.
std::string encodeOrExplain(std::string_view text, std::string* reason)
{
    // An empty `reason` is the sign of success, since an empty result is also right for empty
    // text. Each character takes at least one byte of UTF-8 and gives exactly one, so the reserved
    // size is enough.
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Sequence one = decodeUtf8(text, at);
        if (one.length == 0) {
            char buffer[64];
            // The inner cast keeps a byte such as 0xC3 from being sign-extended and printed as
            // 0xFFFFFFC3 where char is signed.
            std::snprintf(buffer, sizeof buffer, "byte 0x%02X at offset %zu",
                          static_cast<unsigned>(static_cast<unsigned char>(text[at])), at);
            *reason = std::string("The text is not valid UTF-8 (") + buffer + ")";
            return {};
        }
        const auto byte = encodeCodePoint(one.codePoint);
        if (!byte) {
            *reason = "The character \"" + std::string(text.substr(at, one.length)) + "\" (" +
                      hexCodePoint(one.codePoint) +
                      ") cannot be written in the ANSI code page (Windows-1252)";
            return {};
        }
        out += static_cast<char>(*byte);
        at += one.length;
    }
    reason->clear();
    return out;
}

std::string fileError(const std::string& path, const char* what, int error)
{
    return "The file " + path + " could not be " + what + ": " + detail::errnoText(error);
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        // Plain ASCII, the most of most pages, is taken eight bytes at a time.
        if (isAsciiWord(bytes, at)) {
            // `at` stands at the start of a sequence here, and eight ASCII bytes are eight whole
            // sequences, so the jump cannot land inside one. The last seven bytes or fewer go
            // through decodeUtf8.
            at += sizeof(std::uint64_t);
            continue;
        }
        const Utf8Sequence one = decodeUtf8(bytes, at);
        if (one.length == 0)
            return false;
        at += one.length;
    }
    return true;
}

std::string ansiToUtf8(std::string_view bytes)
{
    std::string out;
    // Only a lower bound: byte 0x80 becomes the three bytes of the euro sign.
    out.reserve(bytes.size());
    for (const char c : bytes)
        appendUtf8(out, decodeByte(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToAnsi(std::string_view text)
{
    std::string reason;
    std::string out = encodeOrExplain(text, &reason);
    if (!reason.empty())
        throw EncodingError(reason);
    return out;
}

bool fitsAnsi(std::string_view text)
{
    std::string reason;
    encodeOrExplain(text, &reason);
    return reason.empty();
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n')
            continue;
        lines.emplace_back(text.substr(start, at - start));
        // CR followed by LF is one line end, so the LF is skipped. LF followed by CR stays two,
        // and "a\n\rb" gives "a", "" and "b".
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string readFileBytes(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(fileError(path, "read", errno));
    // Read straight into the text, sized to the file's size and grown should it grow meanwhile.
    struct stat info {};
    const std::size_t expected = ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    // The spare byte lets the read that finds the end happen without growing: a file of 10 bytes
    // fills 10 of 11, and the next read returns 0.
    std::string bytes(expected + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        // A read into no space would return 0 and look like the end of the file, so a full buffer
        // grows first. A reported size of 0 starts with 1 byte and grows to 65538.
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2 + 65536);
        const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved at once because close may change errno.
            const int error = errno;
            ::close(fd);
            throw FileError(fileError(path, "read", error));
        }
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(size);
    return bytes;
}

std::vector<std::string> readAnsiLines(const std::string& path)
{
    return splitLines(ansiToUtf8(readFileBytes(path)));
}

void writeAnsiLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    // A line that itself holds CR or LF would come back as several lines from readAnsiLines.
    for (const auto& line : lines)
        text += line + kCrLf;
    writeFileBytesAtomic(path, utf8ToAnsi(text));
}

} // namespace fp
