// Windows-1252 text at the file boundary: the input taken once as file bytes and once as
// UTF-8 text, and the line reader on both.
#include "fuzz/fuzz_check.h"
#include "platform/ansi.h"
#include "platform/errors.h"

#include <string>

namespace {

void checkLines(std::string_view text)
{
    const auto lines = fp::splitLines(text);
    std::string rewritten;
    for (const auto& line : lines) {
        fuzz::require(!fuzz::holdsLineEnd(line), "a line holds no line end");
        rewritten += line + "\r\n";
    }
    // An empty line is written as a bare CR LF and must come back as an empty line, so the count
    // is checked as well as the text.
    fuzz::require(fp::splitLines(rewritten) == lines, "lines written with CR LF read back unchanged");
}

void checkFileBytes(std::string_view bytes)
{
    const std::string text = fp::ansiToUtf8(bytes);
    fuzz::require(fp::fitsAnsi(text), "every decoded text fits the code page");
    // Must hold for every byte value, including those such as 81 to which Windows-1252 gives no
    // character.
    fuzz::require(fp::utf8ToAnsi(text) == bytes, "decoding and encoding gives the bytes back");
}

void checkUtf8Text(std::string_view text)
{
    bool encoded = true;
    std::string bytes;
    try {
        bytes = fp::utf8ToAnsi(text);
    } catch (const fp::EncodingError&) {
        // Only EncodingError counts as a refusal; any other exception escapes and ends the run as
        // a failure.
        encoded = false;
    }
    fuzz::require(encoded == fp::fitsAnsi(text), "fitsAnsi tells whether encoding succeeds");
    if (encoded)
        fuzz::require(fp::ansiToUtf8(bytes) == text, "encoding and decoding gives the text back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The same bytes go to all three checks, so the UTF-8 check also meets input that is not valid
    // UTF-8.
    const std::string_view input = fuzz::bytesOf(data, size);
    checkFileBytes(input);
    checkUtf8Text(input);
    checkLines(input);
    return 0;
}
