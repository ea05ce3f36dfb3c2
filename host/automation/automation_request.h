#pragma once
// One automation request line read into a request, and the typed reading of its arguments.
// Pure logic: needs neither Qt nor a running host.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace fphost {

// The longest request line taken; a longer one is refused (its rest is skipped unread).
inline constexpr std::size_t kMaxRequestBytes = 1024 * 1024;
// The deepest nesting of arrays and objects in a request.
inline constexpr int kMaxRequestDepth = 64;

struct Request {
    std::string cmd;
    nlohmann::json body; // the whole object, "cmd" included
};

struct RequestError {
    std::string message;
};

// The request on one line (without its line end), or why the line is not one.
std::variant<Request, RequestError> parseRequest(std::string_view line);

// Each raises fp::HostError naming the argument when it is missing (or null) or of the
// wrong kind.
const nlohmann::json& argument(const nlohmann::json& request, const char* name);
std::string textArgument(const nlohmann::json& request, const char* name);
bool truthArgument(const nlohmann::json& request, const char* name);
// A truth argument that may be left out: false then.
bool flagArgument(const nlohmann::json& request, const char* name);
// A character offset: a whole number, 0 or more.
std::size_t offsetArgument(const nlohmann::json& request, const char* name);

// The number as a whole number when it is one within [low, high] (an integer, or a number
// without a fraction); nullopt for anything else, other JSON kinds included.
std::optional<long long> wholeNumber(const nlohmann::json& value, long long low, long long high);

} // namespace fphost
