/*
 * Forwards address parsing, path escaping and requests to a network module loaded on first use,
 * and settles by itself what needs no network: origins, loopback hosts, and where credentials and
 * redirects may go. Each forwarded call goes through network(), so even parsing an address can
 * raise FetchError when the module does not load.
 */
#include "platform/http.h"

#include "platform/errors.h"
#include "platform/module_loader.h"
#include "platform/network_module.h"

#include <arpa/inet.h>

namespace fp::http {

namespace {

// A module that does not load fails the call as the network would.
const NetworkModule& network()
{
    try {
        // Loaded once and then shared. If loading throws, the static stays uninitialised and the
        // next call tries again.
        static const auto* module = reinterpret_cast<GetNetworkModule>(
            moduleEntry(platformLibraryFolder() + kNetworkModule, kGetNetworkModule))();
        return *module;
    } catch (const Error& e) {
        throw FetchError(e.what());
    }
}

} // namespace

std::string Address::origin() const
{
    const bool bracketed = host.find(':') != std::string::npos;
    return scheme + "://" + (bracketed ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string Address::text() const
{
    return origin() + path;
}

bool mayCarryCredentials(const Address& address)
{
    return address.scheme == "https" || isLoopbackHost(address.host);
}

bool mayFollowRedirect(const Address& from, const Address& to)
{
    // Scheme, host and port must all match, so going from http to https on the same host is
    // refused as well.
    return from.origin() == to.origin();
}

bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string statusText(const Response& response)
{
    return response.reason.empty() ? std::to_string(response.status)
                                   : std::to_string(response.status) + " " + response.reason;
}

Address parseAddress(const std::string& url)
{
    return network().parseAddress(url);
}

Address resolveAddress(const Address& base, const std::string& reference)
{
    return network().resolveAddress(base, reference);
}

Response send(const Address& address, const Request& request, const FetchLimits& limits)
{
    return sendAndRead(address, request, {}, limits);
}

Response sendAndRead(const Address& address, const Request& request, AnswerReader read, const FetchLimits& limits)
{
    return network().sendAndRead(address, request, std::move(read), limits);
}

std::string escapePath(const std::string& path)
{
    return network().escapePath(path);
}

std::optional<std::string> decodePath(const std::string& escaped)
{
    return network().decodePath(escaped);
}

} // namespace fp::http
