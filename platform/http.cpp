#include "platform/http.h"

#include "platform/credentials.h"
#include "platform/errors.h"
#include "platform/network_wait.h"

#include <neon/ne_auth.h>
#include <neon/ne_request.h>
#include <neon/ne_session.h>
#include <neon/ne_socket.h>
#include <neon/ne_uri.h>
#include <neon/ne_utils.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace fp::http {

namespace {

constexpr const char* kUserAgent = "fphost";
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr const char* kNotAnAddress = " is not an http or https address.";
constexpr const char* kSignInCancelled = " asks for a user name and password, and none was given";
constexpr const char* kSignInRefused = " refused the user name and password";
constexpr const char* kSignInNeedsHttps =
    " asks for a user name and password; they are sent only over https to a server that is not on this "
    "computer, so use its https address.";

void initNeon()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = ne_sock_init() == 0; });
    if (!ready)
        throw FetchError("The network library could not start.");
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

int wholeSeconds(std::chrono::milliseconds limit)
{
    return std::max(1, static_cast<int>((limit.count() + 999) / 1000));
}

enum class SignIn { NotAsked, Given, Cancelled, Refused, NeedsHttps };

// One origin's neon session; used by one call at a time.
struct Session {
    explicit Session(const Address& address) : origin(address)
    {
        ne = ne_session_create(origin.scheme.c_str(), origin.host.c_str(), origin.port);
        ne_set_useragent(ne, kUserAgent);
        if (origin.scheme == "https")
            ne_ssl_trust_default_ca(ne);
        ne_add_server_auth(ne, NE_AUTH_BASIC | NE_AUTH_DIGEST, &Session::provideCredentials, this);
    }
    ~Session() { ne_session_destroy(ne); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static int provideCredentials(void* data, const char* realm, int attempt, char* user, char* password)
    {
        auto* session = static_cast<Session*>(data);
        try {
            return session->credentialsFor(realm ? realm : "", attempt, user, password);
        } catch (const std::exception& e) {
            session->signIn = SignIn::Cancelled;
            session->failure = e.what();
            return -1;
        }
    }

    int credentialsFor(const std::string& realm, int attempt, char* user, char* password)
    {
        if (!mayCarryCredentials(origin)) {
            signIn = SignIn::NeedsHttps;
            return -1;
        }
        const std::string name = origin.origin();
        std::optional<Credentials> given;
        bool refused = false;
        onWaitingThread([&] {
            if (attempt > 0)
                forgetCredentials(name);
            if (attempt > 0 && askedThisCall) {
                refused = true;
                return;
            }
            given = attempt == 0 ? knownCredentials(name) : std::nullopt;
            if (given)
                return;
            askedThisCall = true;
            if (auto answer = credentialsDialog().ask(name, realm)) {
                keepCredentials(name, *answer);
                given = answer->credentials;
            }
        });
        if (refused || !given) {
            signIn = refused ? SignIn::Refused : SignIn::Cancelled;
            return -1;
        }
        if (given->user.size() >= NE_ABUFSIZ || given->password.size() >= NE_ABUFSIZ) {
            signIn = SignIn::Refused;
            return -1;
        }
        std::memcpy(user, given->user.c_str(), given->user.size() + 1);
        std::memcpy(password, given->password.c_str(), given->password.size() + 1);
        signIn = SignIn::Given;
        return 0;
    }

    Address origin;
    ne_session* ne = nullptr;
    std::mutex busy;
    SignIn signIn = SignIn::NotAsked;
    bool askedThisCall = false;
    std::string failure;
};

struct Pool {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<Session>> sessions;
};

Pool& pool()
{
    static Pool instance;
    return instance;
}

std::shared_ptr<Session> sessionFor(const Address& address)
{
    initNeon();
    if (address.scheme == "https" && !ne_has_support(NE_FEATURE_SSL))
        throw FetchError(address.text() + " cannot be reached: this system's network library has no TLS.");
    std::lock_guard guard(pool().lock);
    auto& slot = pool().sessions[address.origin()];
    if (!slot)
        slot = std::make_shared<Session>(address);
    return slot;
}

// A session left to a call that was given up is busy until that call ends: later calls get a new one.
void discard(const std::shared_ptr<Session>& session)
{
    std::lock_guard guard(pool().lock);
    auto found = pool().sessions.find(session->origin.origin());
    if (found != pool().sessions.end() && found->second == session)
        pool().sessions.erase(found);
}

std::string signInMessage(const Session& session, const Address& address, const Response& response)
{
    const std::string answer = " (" + statusText(response) + ").";
    switch (session.signIn) {
    case SignIn::NeedsHttps: return address.text() + kSignInNeedsHttps;
    case SignIn::Refused: return address.text() + kSignInRefused + answer;
    case SignIn::Cancelled:
        return address.text() + kSignInCancelled +
               (session.failure.empty() ? answer : ": " + session.failure + answer);
    case SignIn::Given:
    case SignIn::NotAsked: break;
    }
    return address.text() + " answered " + statusText(response) + ".";
}

std::string transportMessage(int result, const Address& address, const std::string& detail)
{
    switch (result) {
    case NE_TIMEOUT: return timedOutMessage(address.text());
    case NE_LOOKUP:
    case NE_CONNECT: return address.text() + " cannot be reached: " + detail + ".";
    default: return address.text() + " could not be read: " + detail + ".";
    }
}

Response exchange(Session& session, const Address& address, const Request& request, const FetchLimits& limits)
{
    std::lock_guard busy(session.busy);
    ne_set_connect_timeout(session.ne, wholeSeconds(limits.connectTimeout));
    ne_set_read_timeout(session.ne, wholeSeconds(limits.totalTimeout));
    session.signIn = SignIn::NotAsked;
    session.askedThisCall = false;
    session.failure.clear();
    std::unique_ptr<ne_request, decltype(&ne_request_destroy)> call(
        ne_request_create(session.ne, request.method.c_str(), address.path.c_str()), ne_request_destroy);
    for (const auto& [name, value] : request.headers)
        ne_add_request_header(call.get(), name.c_str(), value.c_str());
    if (!request.body.empty() || request.method == "PUT")
        ne_set_request_body_buffer(call.get(), request.body.data(), request.body.size());

    Response response;
    bool overflowed = false;
    int result = NE_OK;
    do {
        result = ne_begin_request(call.get());
        if (result != NE_OK)
            break;
        response.body.clear();
        char block[kBlockSize];
        ssize_t got = 0;
        while ((got = ne_read_response_block(call.get(), block, sizeof block)) > 0) {
            if (response.body.size() + static_cast<std::size_t>(got) > limits.maxBytes) {
                overflowed = true;
                break;
            }
            response.body.append(block, static_cast<std::size_t>(got));
        }
        if (overflowed || got < 0) {
            result = NE_ERROR;
            break;
        }
        result = ne_end_request(call.get());
    } while (result == NE_RETRY);

    const ne_status* status = ne_get_status(call.get());
    response.status = status->code;
    response.reason = status->reason_phrase ? status->reason_phrase : "";
    if (overflowed)
        ne_close_connection(session.ne);
    // Past the cap a failure's status still tells more than its size.
    if (overflowed && response.status >= 200 && response.status <= 299) {
        throw FetchError("the answer from " + address.text() + " is larger than " +
                         std::to_string(limits.maxBytes) + " bytes.");
    }
    if (response.status == 401 || result == NE_AUTH)
        throw FetchError(signInMessage(session, address, response));
    if (result != NE_OK && !overflowed)
        throw FetchError(transportMessage(result, address, ne_get_error(session.ne)));
    if (const char* etag = ne_get_response_header(call.get(), "ETag"))
        response.etag = etag;
    if (const char* location = ne_get_response_header(call.get(), "Location"))
        response.location = location;
    return response;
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

Address parseAddress(const std::string& url)
{
    ne_uri parsed{};
    const bool ok = ne_uri_parse(url.c_str(), &parsed) == 0 && parsed.scheme && parsed.host && *parsed.host;
    Address address;
    if (ok) {
        address.scheme = lower(parsed.scheme);
        address.host = lower(parsed.host);
        address.port = parsed.port ? parsed.port : ne_uri_defaultport(address.scheme.c_str());
        address.path = parsed.path && *parsed.path ? parsed.path : "/";
        if (parsed.query)
            address.path += std::string("?") + parsed.query;
    }
    ne_uri_free(&parsed);
    if (!ok || (address.scheme != "http" && address.scheme != "https") || address.path.front() != '/')
        throw FetchError("\"" + url + "\"" + kNotAnAddress);
    if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']')
        address.host = address.host.substr(1, address.host.size() - 2);
    return address;
}

Address resolveAddress(const Address& base, const std::string& reference)
{
    ne_uri baseUri{};
    ne_uri relative{};
    ne_uri resolved{};
    std::string text;
    if (ne_uri_parse(base.text().c_str(), &baseUri) == 0 && ne_uri_parse(reference.c_str(), &relative) == 0) {
        ne_uri_resolve(&baseUri, &relative, &resolved);
        char* unparsed = ne_uri_unparse(&resolved);
        text = unparsed;
        std::free(unparsed);
    }
    ne_uri_free(&baseUri);
    ne_uri_free(&relative);
    ne_uri_free(&resolved);
    return parseAddress(text.empty() ? reference : text);
}

bool mayCarryCredentials(const Address& address)
{
    return address.scheme == "https" || isLoopbackHost(address.host);
}

bool mayFollowRedirect(const Address& from, const Address& to)
{
    return from.scheme != "https" || to.scheme == "https";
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

Response send(const Address& address, const Request& request, const FetchLimits& limits)
{
    return sendAndRead(address, request, {}, limits);
}

Response sendAndRead(const Address& address, const Request& request, AnswerReader read, const FetchLimits& limits)
{
    auto session = sessionFor(address);
    try {
        return networkCall<Response>(address.text(), limits.totalTimeout,
                                     [session, address, request, limits, read = std::move(read)] {
                                         Response response = exchange(*session, address, request, limits);
                                         if (read)
                                             read(response);
                                         return response;
                                     });
    } catch (const FetchError& e) {
        if (e.what() == timedOutMessage(address.text()))
            discard(session);
        throw;
    }
}

} // namespace fp::http
