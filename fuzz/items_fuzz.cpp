// The merchant's item file: read and cleaned with each separator and flag, as the Add To
// Cart dialog does; the scratch text and the product codes must agree with the file.
#include "catalogue/item_file.h"
#include "fuzz/fuzz_check.h"
#include "platform/ansi.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

constexpr const char* kTypeNames[] = {"Tab", "Semicolon", "Comma", "none"};

// Cleaning may write its output in several pieces, so they are joined here and checked as one text
// after CleanItemText returns.
class StringSink : public tolvari::ScratchSink {
public:
    void write(std::string_view piece) override { text.append(piece); }
    std::string text;
};

// The empty string counts as blank too. Only spaces do: a code made of a single tab is not blank
// here.
bool isBlankOnly(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// scratchLines is the number of kept lines, without the empty one after the closing line end.
// Codes may be fewer than lines.
void checkCodes(const tolvari::ProductCodes& codes, const tolvari::ItemFileOptions& options,
                std::size_t scratchLines)
{
    fuzz::require(options.separator || codes.empty(), "no separator gives no codes");
    fuzz::require(codes.size() <= scratchLines, "at most one code a line");
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::string_view bytes = codes[i];
        fuzz::require(codes.text(i) == fp::ansiToUtf8(bytes), "a code's text is its bytes as UTF-8");
        fuzz::require(!isBlankOnly(bytes), "a code is not blank");
        fuzz::require(bytes.find_first_of("\r\n") == std::string_view::npos, "a code holds no line end");
        // The separator is read only when there is one, as the first operand stops the test
        // otherwise.
        fuzz::require(!options.separator || bytes.find(*options.separator) == std::string_view::npos,
                      "a code ends before the first separator");
        fuzz::require(!options.removeQuotes || bytes.find('"') == std::string_view::npos,
                      "removed quotes are not in a code");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The choices must be drawn first, because the file text takes all the bytes that are left.
    FuzzedDataProvider input(data, size);
    tolvari::ItemFileOptions options;
    options.separator = tolvari::ItemSeparator(input.PickValueInArray(kTypeNames));
    options.removeHeader = input.ConsumeBool();
    options.removeQuotes = input.ConsumeBool();
    // Small windows put line ends, quotes and separators at a window's edge.
    const std::size_t window = input.ConsumeBool() ? tolvari::kItemWindowBytes
                                                   : input.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::string file = input.ConsumeRemainingBytesAsString();

    StringSink scratch;
    const auto codes = tolvari::CleanItemText(file, options, scratch, window);
    const std::string& cleaned = scratch.text;

    // The length is tested first, as size() - 2 would wrap round on a shorter text.
    fuzz::require(cleaned.size() >= 2 && cleaned.compare(cleaned.size() - 2, 2, "\r\n") == 0,
                  "the scratch text ends with a line end");
    const auto fileLines = fp::splitLines(file);
    const auto scratchLines = fp::splitLines(cleaned);
    // The header counts only if there is a line to drop, so the subtraction cannot go below zero.
    // A file of three lines with removeHeader keeps two, and the scratch text must then split into
    // three, the last one empty.
    const std::size_t kept = fileLines.size() - (options.removeHeader && !fileLines.empty() ? 1 : 0);
    fuzz::require(scratchLines.size() == kept + 1 && scratchLines.back().empty(),
                  "the scratch text holds every kept line, then one empty line");
    fuzz::require(!options.removeQuotes || cleaned.find('"') == std::string::npos,
                  "removed quotes are not in the scratch text");
    checkCodes(codes, options, kept);
    return 0;
}
