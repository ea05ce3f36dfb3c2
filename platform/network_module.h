#pragma once
// The HTTP stack's calls into neon live in a module of their own (platform/network/), beside the
// platform library, loaded by the first call that needs it: a program that makes no such call
// starts without neon and the TLS, sign-in and XML libraries it pulls in.
#include "platform/http.h"

#include <optional>
#include <string>

namespace fp::http {

struct NetworkModule {
    Address (*parseAddress)(const std::string& url);
    Address (*resolveAddress)(const Address& base, const std::string& reference);
    Response (*sendAndRead)(const Address& address, const Request& request, AnswerReader read,
                            const FetchLimits& limits);
    std::string (*escapePath)(const std::string& path);
    std::optional<std::string> (*decodePath)(const std::string& escaped);
};

// The module's one entry point, found by this name.
using GetNetworkModule = const NetworkModule* (*)();
inline constexpr const char* kGetNetworkModule = "fp_network_module";
// Where the module is, from the platform library's folder.
inline constexpr const char* kNetworkModule = "/fpplatform/network.so";

} // namespace fp::http
