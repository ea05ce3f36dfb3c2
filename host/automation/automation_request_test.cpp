/*
 * Pins down which lines count as requests, the exact wording of refusals, and the edges of the
 * numeric and argument readers. Most tests run a table of cases through one reader, with a trace
 * naming the case that failed. Refusals of a line are compared as text through refusal(), and
 * thrown ones through a small lambda that turns the exception into its message.
 */
#include "host/automation/automation_request.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace fphost {
namespace {

using nlohmann::json;

// An accepted line gives an empty string, which matches none of the expected messages.
std::string refusal(std::string_view line)
{
    auto parsed = parseRequest(line);
    auto* error = std::get_if<RequestError>(&parsed);
    return error ? error->message : "";
}

TEST(AutomationRequest, ARequestIsOneJsonObjectWithATextCmd)
{
    // The spaces around the object, and the carriage return on the last line of this test, show
    // that whitespace outside the JSON does no harm.
    auto parsed = parseRequest(R"(  {"cmd":"form.set","form":"frmX","value":1}  )");
    ASSERT_TRUE(std::holds_alternative<Request>(parsed));
    const auto& request = std::get<Request>(parsed);
    EXPECT_EQ(request.cmd, "form.set");
    EXPECT_EQ(request.body, json({{"cmd", "form.set"}, {"form", "frmX"}, {"value", 1}}));
    EXPECT_TRUE(std::holds_alternative<Request>(parseRequest("{\"cmd\":\"host\"}\r")));
}

TEST(AutomationRequest, EveryOtherLineIsRefusedWithItsReason)
{
    // 64 arrays are within the limit by themselves; placed inside the request object below they
    // make 65 levels.
    const std::string nested = std::string(kMaxRequestDepth, '[') + std::string(kMaxRequestDepth, ']');
    // The filler alone is as long as the limit, so the text around it pushes the line over.
    const std::string tooLong = R"({"cmd":"host","x":")" + std::string(kMaxRequestBytes, 'a') + "\"}";
    struct Case {
        std::string line;
        std::string error; // the start of the refusal
    };
    // Lines holding a NUL need an explicit length, or the string would end at it: 14 bytes, the
    // NUL and 14 more make 29. The \xE9 case is a lone Latin-1 byte, and \xED\xA0\x80 encodes a
    // surrogate, both invalid UTF-8. The million brackets stay under the byte limit, so it is the
    // depth check that must stop them.
    const Case cases[] = {
        {"", "An empty line is not a request."},
        {" \t\r", "An empty line is not a request."},
        {"{\"cmd\":", "The line is not JSON: [json.exception.parse_error.101]"},
        {R"({"cmd":"host"} {"cmd":"quit"})", "The line is not JSON: [json.exception.parse_error.101]"},
        {std::string("{\"cmd\":\"host\"}\0{\"cmd\":\"quit\"}", 29), "The line is not JSON: a NUL byte at byte 14."},
        {std::string("{\"cmd\":\"ho\0st\"}", 15), "The line is not JSON: a NUL byte at byte 10."},
        {"{\"cmd\":\"caf\xE9\"}", "The line is not JSON: [json.exception.parse_error.101]"},
        {"{\"cmd\":\"\xED\xA0\x80\"}", "The line is not JSON: [json.exception.parse_error.101]"},
        {"[\"cmd\",\"host\"]", "A request is a JSON object with a text \"cmd\"."},
        {R"({"cmd":7})", "A request is a JSON object with a text \"cmd\"."},
        {R"({"command":"host"})", "A request is a JSON object with a text \"cmd\"."},
        {"\"host\"", "A request is a JSON object with a text \"cmd\"."},
        {R"({"cmd":"host","x":)" + nested + "}", "A request nests arrays and objects deeper than 64 levels."},
        {std::string(1000000, '['), "A request nests arrays and objects deeper than 64 levels."},
        {tooLong, "A request line is longer than 1048576 bytes."},
    };
    for (const auto& c : cases) {
        // Cut to 60 characters because some of these lines are about a megabyte long.
        SCOPED_TRACE(c.line.substr(0, 60));
        // Only the start is compared, since the JSON library adds its own details after the error
        // number.
        EXPECT_EQ(refusal(c.line).substr(0, c.error.size()), c.error);
    }
}

TEST(AutomationRequest, NestingUpToTheLimitIsARequest)
{
    // The request object takes one level, leaving 63 for the arrays, which makes 64 in all.
    const int inner = kMaxRequestDepth - 1;
    const std::string line = R"({"cmd":"host","x":)" + std::string(inner, '[') + std::string(inner, ']') + "}";
    EXPECT_TRUE(std::holds_alternative<Request>(parseRequest(line)));
}

TEST(AutomationRequest, WholeNumbersOutsideTheirRangeOrWithAFractionAreNone)
{
    constexpr auto most = std::numeric_limits<long long>::max();
    constexpr auto least = std::numeric_limits<long long>::min();
    struct Case {
        const char* number;
        long long low, high;
        std::optional<long long> whole;
    };
    // 4294967297 and -4294967295 would both become 1 if cut to 32 bits, so they catch a narrowing
    // conversion. 18446744073709551615 gets the widest range, where a wrap to -1 would go
    // unnoticed. The two cases at 2^63 written with ".0" go through the floating-point branch: the
    // positive one does not fit, the negative one is exactly the least value.
    const Case cases[] = {
        {"1", 0, 1, 1},
        {"0", 0, 1, 0},
        {"1.0", 0, 1, 1},
        {"-0.0", 0, 1, 0},
        {"2", 0, 1, std::nullopt},
        {"-1", 0, 1, std::nullopt},
        {"0.5", 0, 1, std::nullopt},
        {"1e300", 0, most, std::nullopt},
        {"-1e300", least, 0, std::nullopt},
        {"4294967297", 0, 2147483647, std::nullopt},
        {"-4294967295", -2147483647, 2147483647, std::nullopt},
        {"9223372036854775807", 0, most, most},
        {"9223372036854775808", 0, most, std::nullopt},
        {"18446744073709551615", least, most, std::nullopt},
        {"9223372036854775808.0", least, most, std::nullopt},
        {"-9223372036854775808.0", least, most, least},
        {"\"1\"", 0, 1, std::nullopt},
        {"true", 0, 1, std::nullopt},
        {"null", 0, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // Parsing the text lets the JSON reader choose between unsigned, signed and float storage,
        // as it does for a real request.
        EXPECT_EQ(wholeNumber(json::parse(c.number), c.low, c.high), c.whole);
    }
}

TEST(AutomationRequest, ArgumentsOfTheWrongKindAreRefusedByName)
{
    // One wrong value for each reader: a number for a text, a text for a truth value, a negative
    // offset, and a null that must count as missing.
    const json request = {{"text", 5}, {"value", "yes"}, {"start", -1}, {"gone", nullptr}};
    const auto message = [](auto read) {
        try {
            read();
        } catch (const fp::HostError& e) {
            return std::string(e.what());
        }
        // Reached only when the reader did not throw, so a refusal that fails to come shows up as
        // "accepted" in the comparison.
        return std::string("accepted");
    };
    EXPECT_EQ(message([&] { textArgument(request, "text"); }), "\"text\" must be a text.");
    EXPECT_EQ(message([&] { truthArgument(request, "value"); }), "\"value\" must be true or false.");
    EXPECT_EQ(message([&] { flagArgument(request, "value"); }), "\"value\" must be true or false.");
    // Absent is fine for a flag, while the wrong kind just above is not.
    EXPECT_FALSE(flagArgument(request, "absent"));
    EXPECT_TRUE(flagArgument({{"double", true}}, "double"));
    EXPECT_EQ(message([&] { offsetArgument(request, "start"); }), "\"start\" must be a character offset (0 or more).");
    EXPECT_EQ(message([&] { argument(request, "gone"); }), "The request needs \"gone\".");
    EXPECT_EQ(message([&] { argument(request, "absent"); }), "The request needs \"absent\".");
}

} // namespace
} // namespace fphost
