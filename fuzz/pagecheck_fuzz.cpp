// The page checker on any bytes: the first byte says whether the web holds every address or
// none, the rest is the page. Every finding marks bytes of the page, in order, that begin and end
// on character boundaries.
#include "fuzz/fuzz_check.h"
#include "host/check/page_check.h"
#include "platform/ansi.h"

#include <string>

namespace {

bool startsCharacter(std::string_view bytes, std::size_t offset)
{
    return offset == bytes.size() || (static_cast<unsigned char>(bytes[offset]) & 0xC0) != 0x80;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool holdsAll = data[0] & 1;
    const std::string_view bytes = fuzz::bytesOf(data + 1, size - 1);
    const auto findings = fphost::checkPage("shop/page.htm", bytes, [holdsAll](const std::string&, bool) {
        return holdsAll;
    });
    const bool utf8 = fp::isValidUtf8(bytes);
    std::size_t previous = 0;
    for (const auto& finding : findings) {
        fuzz::require(finding.start >= previous, "findings come in the page's order");
        fuzz::require(finding.start <= bytes.size() && finding.length <= bytes.size() - finding.start,
                      "a finding marks bytes of the page");
        fuzz::require(!finding.text.empty(), "a finding says what is wrong");
        if (utf8)
            fuzz::require(startsCharacter(bytes, finding.start) && startsCharacter(bytes, finding.start + finding.length),
                          "a finding of a UTF-8 page begins and ends between characters");
        previous = finding.start;
    }
    return 0;
}
