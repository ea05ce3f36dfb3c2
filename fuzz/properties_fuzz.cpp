// The store properties file as read from a web: its four lines, then the password line
// unscrambled with the installation's key (and with the merchant ID as another key), then
// every line as UTF-8; and the way back for what was read.
#include "fuzz/fuzz_check.h"
#include "platform/ansi.h"
#include "platform/errors.h"
#include "store/properties_codec.h"
#include "store/scrambler.h"

#include <algorithm>

using namespace tolvari::store;

namespace {

constexpr std::string_view kInstallationKey = "Tv7#qL2m";

void checkScrambler(std::string_view password, std::string_view key)
{
    const std::string scrambled = EncodePassword(password, key);
    fuzz::require(scrambled.size() == password.size(), "scrambling keeps the length");
    fuzz::require(DecodePassword(scrambled, key) == password, "unscrambling undoes scrambling");
    fuzz::require(EncodePassword(DecodePassword(password, key), key) == password,
                  "scrambling undoes unscrambling");
    fuzz::require(scrambledBreaksLine(password, key) == fuzz::holdsLineEnd(scrambled),
                  "the line-break test agrees with the scrambled text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view file = fuzz::bytesOf(data, size);

    // The general line reader splits at the same line ends.
    const auto allLines = fp::splitLines(file);
    PropertiesLines lines;
    try {
        lines = decodePropertiesLines(file);
    } catch (const fp::FileError&) {
        fuzz::require(allLines.size() < lines.size(), "only a file of fewer than four lines is refused");
        return 0;
    }
    fuzz::require(allLines.size() >= lines.size() &&
                      std::equal(lines.begin(), lines.end(), allLines.begin()),
                  "the four lines are the file's first four");
    fuzz::require(decodePropertiesLines(encodePropertiesLines(lines)) == lines,
                  "writing the lines back and reading them gives them unchanged");

    checkScrambler(lines[1], kInstallationKey);
    if (!lines[0].empty())
        checkScrambler(lines[1], lines[0]);
    const std::string password = DecodePassword(lines[1], kInstallationKey);
    for (const std::string_view text : {std::string_view(lines[0]), std::string_view(password),
                                        std::string_view(lines[2]), std::string_view(lines[3])})
        fuzz::require(fp::utf8ToAnsi(fp::ansiToUtf8(text)) == text,
                      "every line read as UTF-8 writes back to its bytes");
    return 0;
}
