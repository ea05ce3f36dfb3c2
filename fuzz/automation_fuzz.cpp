// The automation channel's input: bytes on standard input cut into lines, each line read as a
// request, and a request's arguments read as the requests read them.
#include "fuzz/fuzz_check.h"
#include "host/automation/automation_request.h"
#include "host/automation/line_io.h"
#include "platform/errors.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace {

// The argument names the requests read, and the ranges their whole numbers are read in.
constexpr const char* kArgumentNames[] = {"path", "url", "text", "value", "form", "control",
                                          "after", "before", "start", "end", "index", "cancel"};
// Lowest and highest value of each range, both allowed.
constexpr std::pair<long long, long long> kRanges[] = {{0, 1}, {0, 2}, {-1, 65535}, {0, 2147483647}};

// A descriptor holding the bytes, read like standard input.
int descriptorWith(std::string_view bytes)
{
    const int fd = ::memfd_create("automation-input", MFD_CLOEXEC);
    fuzz::require(fd >= 0, "a memory file can be made");
    std::size_t done = 0;
    // A write may take fewer bytes than asked, so it goes on from where the last one stopped.
    // Empty input skips the loop and leaves an empty file.
    while (done < bytes.size()) {
        const auto written = ::write(fd, bytes.data() + done, bytes.size() - done);
        fuzz::require(written > 0, "the memory file takes the input");
        done += static_cast<std::size_t>(written);
    }
    ::lseek(fd, 0, SEEK_SET);
    // The position is back at the first byte, and the caller must close the descriptor.
    return fd;
}

std::vector<std::string> linesRead(std::string_view input, std::size_t keep)
{
    // Nothing is written to this pipe, and its write end stays open until the reading is over, so
    // the reader sees no stop signal and ends only with the input.
    int stop[2];
    fuzz::require(::pipe(stop) == 0, "a stop pipe can be made");
    const int fd = descriptorWith(input);
    std::vector<std::string> lines;
    fphost::LineReader reader(fd, stop[0], keep);
    while (auto line = reader.next())
        lines.push_back(std::move(*line));
    ::close(fd);
    ::close(stop[0]);
    ::close(stop[1]);
    return lines;
}

// The lines as the input holds them, each cut to `keep` bytes.
std::vector<std::string> linesOf(std::string_view input, std::size_t keep)
{
    std::vector<std::string> lines;
    while (!input.empty()) {
        const auto end = input.find('\n');
        // What exceeds `keep` is dropped, not passed on as a further line: with `keep` 3,
        // "abcdef\ng" gives "abc" and "g".
        lines.emplace_back(input.substr(0, std::min(keep, end == std::string_view::npos ? input.size() : end)));
        // Removing the LF along with the line means that input ending in LF adds no empty last
        // line, while a last line without LF still counts.
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }
    return lines;
}

void checkWholeNumbers(const json& value)
{
    for (const auto& [low, high] : kRanges) {
        // Being refused is a valid outcome for any value; only a number that is given back is
        // checked.
        const auto whole = fphost::wholeNumber(value, low, high);
        if (!whole)
            continue;
        fuzz::require(value.is_number() && *whole >= low && *whole <= high, "a whole number is in its range");
        // A fraction must not be rounded into range: 2.5 may be refused but not read as 2.
        if (value.is_number_float())
            fuzz::require(static_cast<double>(*whole) == value.get<double>(), "a whole number is the number given");
    }
}

void checkArguments(const json& body)
{
    for (const char* name : kArgumentNames) {
        try {
            const json& value = fphost::argument(body, name);
            fuzz::require(!value.is_null(), "a null argument counts as missing");
            checkWholeNumbers(value);
        } catch (const fp::HostError&) {
            // A refusal is right only if the name is absent or holds null; a value of an
            // unexpected type must still be handed over.
            fuzz::require(!body.contains(name) || body[name].is_null(), "only a missing argument is refused");
            continue;
        }
        // The unary plus turns each lambda into a plain function pointer. All three then share one
        // type, which the braced list needs.
        for (auto read : {+[](const json& b, const char* n) { fphost::textArgument(b, n); },
                          +[](const json& b, const char* n) { fphost::truthArgument(b, n); },
                          +[](const json& b, const char* n) { fphost::offsetArgument(b, n); }}) {
            // The values read are not looked at. A HostError is an accepted refusal, and any other
            // exception ends the run.
            try {
                read(body, name);
            } catch (const fp::HostError&) {
            }
        }
    }
}

void checkLine(const std::string& line)
{
    const auto parsed = fphost::parseRequest(line);
    // A refused line needs only a message; the checks below apply to accepted requests.
    if (const auto* error = std::get_if<fphost::RequestError>(&parsed)) {
        fuzz::require(!error->message.empty(), "a refusal says why");
        return;
    }
    const auto& request = std::get<fphost::Request>(parsed);
    fuzz::require(line.size() <= fphost::kMaxRequestBytes, "no line over the limit is taken");
    fuzz::require(line.find('\0') == std::string::npos, "no line with a NUL byte is taken");
    fuzz::require(request.body.is_object() && request.body.at("cmd") == request.cmd,
                  "a request is an object whose cmd is given");
    // Invalid UTF-8 is replaced while writing, as the default handling would throw. The compact
    // form puts the request on one line again.
    const auto again = fphost::parseRequest(request.body.dump(-1, ' ', false, json::error_handler_t::replace));
    fuzz::require(std::holds_alternative<fphost::Request>(again), "a request written back reads again");
    checkArguments(request.body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    // The provider takes this number from the end of the data, so the input text keeps the data's
    // leading bytes. At least 1, so a line that is not empty never gets cut to nothing.
    const std::size_t keep = provider.ConsumeIntegralInRange<std::size_t>(1, 4096);
    const std::string input = provider.ConsumeRemainingBytesAsString();

    const auto lines = linesRead(input, keep);
    fuzz::require(lines == linesOf(input, keep), "the reader gives each line cut to its limit");
    // Requests are parsed from the lines after cutting, so a long one may arrive as broken JSON,
    // which parseRequest must refuse with a message.
    for (const auto& line : lines)
        checkLine(line);
    return 0;
}
