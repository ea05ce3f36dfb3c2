#pragma once
// The platform's one HTTP stack (neon), shared by the URL fetcher and the host's server webs:
// one persistent connection per origin, reused call after call; TLS certificates always
// verified against the system's authorities; time limits and a size cap on every answer;
// Basic and Digest sign-in with the credentials of platform/credentials.h, sent over plain
// http only to a loopback address. Every call runs as a network call (platform/network_wait.h).
// neon is loaded with the first call that needs it (platform/network_module.h).
#include "platform/errors.h"
#include "platform/services.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fp::http {

struct Address {
    std::string scheme; // "http" or "https"
    std::string host;
    unsigned port = 0;
    std::string path; // escaped, as sent; starts with '/'

    std::string origin() const; // "http://127.0.0.1:8080"
    std::string text() const;   // origin + path
};

// Raises fp::FetchError for an address that is not an http or https address.
Address parseAddress(const std::string& url);
bool isLoopbackHost(const std::string& host);
// Credentials go over https, and over plain http only to this computer.
bool mayCarryCredentials(const Address& address);
// A redirect is followed only within the origin it starts from: a resource is never taken from
// another server (nor from the same server without TLS).
bool mayFollowRedirect(const Address& from, const Address& to);
// The address a reference (a Location header, an href) names, read against `base`.
Address resolveAddress(const Address& base, const std::string& reference);

struct Request {
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct Response {
    int status = 0;
    std::string reason;
    std::string body;
    std::string etag;
    std::string location;
    std::string lockToken; // the Lock-Token header of a LOCK's answer
};

// What kept a call from getting a usable answer.
enum class Failure { NoConnection, ConnectionClosed, NoAnswerInTime, Other };

class CallFailed : public FetchError {
public:
    CallFailed(Failure failure, const std::string& message) : FetchError(message), failure_(failure) {}
    Failure failure() const { return failure_; }

private:
    Failure failure_;
};

// Sends one request and gives the answer whatever its status, except 401: a sign-in that was
// refused (asked again up to three times in the call), cancelled or not allowed raises, saying what
// the server did without the address, which the caller names. Raises CallFailed naming the address
// when no usable answer comes (no connection, time-out or Cancel, an answer over the size cap). A PUT's body is
// sent only once the server asks for it (Expect: 100-continue), and never after the caller gave
// the call up. Credentials the user gives replace the known ones only once the server took them.
Response send(const Address& address, const Request& request, const FetchLimits& limits = {});

// Reads an answer inside the network call that received it, off the window's thread: a long
// reading is waited for with the call's progress and Cancel. It must own everything it touches.
using AnswerReader = std::function<void(const Response&)>;
// As send, with `read` run on the answer before the call returns.
Response sendAndRead(const Address& address, const Request& request, AnswerReader read,
                     const FetchLimits& limits = {});

// A path segment escaped as sent, and an escaped path decoded (nullopt when it does not decode).
std::string escapePath(const std::string& path);
std::optional<std::string> decodePath(const std::string& escaped);

// "403 Forbidden": the status line's code and reason.
std::string statusText(const Response& response);

} // namespace fp::http
