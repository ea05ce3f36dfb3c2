/*
 * Turns one line of text into a request and reads typed arguments out of it. parseRequest() tests
 * the length, blankness and NUL bytes before it parses, and the shape of the result after, handing
 * each refusal back as a RequestError value. The argument readers instead throw fp::HostError;
 * they fetch through argument(), which treats a null like a missing value. wholeNumber() does
 * neither and answers nullopt, leaving the message to its caller.
 */
#include "host/automation/automation_request.h"

#include "platform/errors.h"

#include <cmath>
#include <limits>

namespace fphost {

namespace {

using nlohmann::json;

constexpr const char* kEmptyLine = "An empty line is not a request.";
constexpr const char* kNotJson = "The line is not JSON: ";
constexpr const char* kNotARequest = "A request is a JSON object with a text \"cmd\".";

// Where long long ends, exactly as a double.
constexpr double kTwoToThe63 = 9223372036854775808.0;

// Not derived from json::exception, so parseRequest() can tell too deep a nesting from a syntax
// error.
struct TooDeep {};

std::string tooLong()
{
    return "A request line is longer than " + std::to_string(kMaxRequestBytes) + " bytes.";
}

std::string tooDeep()
{
    return "A request nests arrays and objects deeper than " + std::to_string(kMaxRequestDepth) + " levels.";
}

bool isBlank(std::string_view line)
{
    // The carriage return counts as blank, so an empty line ended by CR LF is still an empty line.
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The JSON reader takes a NUL byte for the end of its input and would ignore what follows.
std::optional<std::string> nulByteProblem(std::string_view line)
{
    const auto at = line.find('\0');
    if (at == std::string_view::npos)
        return std::nullopt;
    return kNotJson + std::string("a NUL byte at byte ") + std::to_string(at) + ".";
}

json parseBounded(std::string_view line)
{
    // The depth passed for a start event is the number of containers already open: 0 for the
    // outermost. 64 levels thus have depths 0 to 63, and the 65th, at depth 64, throws at once
    // without reading the rest of the line.
    return json::parse(line, [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= kMaxRequestDepth)
            throw TooDeep{};
        return true;
    });
}

} // namespace

std::variant<Request, RequestError> parseRequest(std::string_view line)
{
    if (line.size() > kMaxRequestBytes)
        return RequestError{tooLong()};
    if (isBlank(line))
        return RequestError{kEmptyLine};
    if (auto problem = nulByteProblem(line))
        return RequestError{*problem};
    json body;
    try {
        body = parseBounded(line);
    } catch (const TooDeep&) {
        return RequestError{tooDeep()};
    } catch (const json::exception& e) {
        return RequestError{kNotJson + std::string(e.what())};
    }
    // A body that is not an object gets its own end(), so the next test refuses it together with
    // an object that has no "cmd".
    auto cmd = body.is_object() ? body.find("cmd") : body.end();
    if (cmd == body.end() || !cmd->is_string())
        return RequestError{kNotARequest};
    // Braces evaluate from left to right, so the text is copied out of the body before the body is
    // moved away. Written the other way round, cmd would point into a moved-from object.
    return Request{cmd->get<std::string>(), std::move(body)};
}

const json& argument(const json& request, const char* name)
{
    auto found = request.find(name);
    if (found == request.end() || found->is_null())
        throw fp::HostError(std::string("The request needs \"") + name + "\".");
    // The reference points into the request and is valid only as long as the request is.
    return *found;
}

std::string textArgument(const json& request, const char* name)
{
    const json& value = argument(request, name);
    if (!value.is_string())
        throw fp::HostError(std::string("\"") + name + "\" must be a text.");
    return value.get<std::string>();
}

bool truthArgument(const json& request, const char* name)
{
    const json& value = argument(request, name);
    if (!value.is_boolean())
        throw fp::HostError(std::string("\"") + name + "\" must be true or false.");
    return value.get<bool>();
}

bool flagArgument(const json& request, const char* name)
{
    // Only absence means false; a null that is present still goes to truthArgument() and raises.
    return request.contains(name) && truthArgument(request, name);
}

std::size_t offsetArgument(const json& request, const char* name)
{
    const json& value = argument(request, name);
    // An unsigned number too big for long long turns negative in the conversion and is refused
    // here as well. 5.0 is refused too, since it is stored as a float.
    if (!value.is_number_integer() || value.get<long long>() < 0)
        throw fp::HostError(std::string("\"") + name + "\" must be a character offset (0 or more).");
    return value.get<std::size_t>();
}

std::optional<long long> wholeNumber(const json& value, long long low, long long high)
{
    std::optional<long long> whole;
    // Asked before is_number_integer(), which is also true for unsigned values:
    // 9223372036854775808 would otherwise wrap to a negative number and could pass a wide range.
    if (value.is_number_unsigned()) {
        const auto number = value.get<unsigned long long>();
        if (number <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            whole = static_cast<long long>(number);
    } else if (value.is_number_integer()) {
        whole = value.get<long long>();
    } else if (value.is_number_float()) {
        // Checked as a double first: converting one beyond the integer's range is undefined.
        const double number = value.get<double>();
        // The upper bound is exclusive because 2^63 itself does not fit, while -2^63 does.
        if (std::isfinite(number) && number == std::trunc(number) && number >= -kTwoToThe63 && number < kTwoToThe63)
            whole = static_cast<long long>(number);
    }
    if (!whole || *whole < low || *whole > high)
        return std::nullopt;
    return whole;
}

} // namespace fphost
