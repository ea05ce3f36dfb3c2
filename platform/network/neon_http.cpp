// The platform's HTTP stack over neon, built as a module of its own (platform/network_module.h):
// neon, and the TLS, sign-in and XML libraries it needs, are loaded with the first call.
#include "platform/credentials.h"
#include "platform/errors.h"
#include "platform/network_module.h"
#include "platform/network_wait.h"

#include <neon/ne_auth.h>
#include <neon/ne_request.h>
#include <neon/ne_session.h>
#include <neon/ne_socket.h>
#include <neon/ne_uri.h>
#include <neon/ne_utils.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>

namespace fp::http {

namespace {

constexpr const char* kUserAgent = "fphost";
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr const char* kNotAnAddress = " is not an http or https address.";
constexpr const char* kGivenUp = "The call was given up.";
// The caller names the address: a sign-in failure tells only what the server did.
constexpr const char* kSignInCancelled = "the server asks for a user name and password, and none was given";
constexpr const char* kSignInRefused = "the server refused the user name and password";
constexpr const char* kSignInNeedsHttps =
    "the server asks for a user name and password; they are sent only over https to a server that is not on "
    "this computer, so use its https address.";
constexpr const char* kServerAnswered = "the server answered ";
// As browsers do: a refused sign-in is asked again, a few times in one call.
constexpr int kQuestionsPerCall = 3;

// The outcome of the first start is kept: if it failed, later calls raise the same error without
// trying again.
void initNeon()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = ne_sock_init() == 0; });
    if (!ready)
        throw FetchError("The network library could not start.");
}

// tolower is undefined for negative values, so the lambda takes its characters as unsigned char.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// neon counts its time limits in whole seconds. The limit is rounded up and is at least one: 300
// ms gives 1, 1500 ms gives 2, and 0 gives 1.
int wholeSeconds(std::chrono::milliseconds limit)
{
    return std::max(1, static_cast<int>((limit.count() + 999) / 1000));
}

// How far the sign-in of the current call got; signInMessage turns it into the text of the error.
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
    // neon keeps the pointer to this object for its sign-in callback, so a Session must stay at
    // one address. Deleting the copies rules out moves as well, and keeps the neon session from
    // being destroyed twice.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The C callback neon calls when the server asks for a sign-in; a result other than 0 ends the
    // attempt. An exception must not travel through neon's C code, so it becomes a cancelled
    // sign-in whose text is kept for the error message.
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
        // Tested before anything is looked up, so over plain http to another computer the user is
        // not even asked.
        if (!mayCarryCredentials(origin)) {
            signIn = SignIn::NeedsHttps;
            return -1;
        }
        const std::string name = origin.origin();
        std::optional<Credentials> given;
        bool refused = false;
        // The known credentials stay known until new ones have been taken by the server; a later
        // attempt means the server refused the last ones.
        onWaitingThread([&] {
            // Known credentials are tried on the first attempt alone; without them, or after a
            // refusal, the user is asked.
            given = attempt == 0 ? knownCredentials(name) : std::nullopt;
            if (given)
                return;
            // With known credentials, attempt 0 uses those, attempts 1 to 3 ask the user and
            // attempt 4 ends as refused. Without them the questions are attempts 0 to 2, and
            // attempt 3 is refused.
            if (questionsThisCall == kQuestionsPerCall) {
                refused = true;
                return;
            }
            ++questionsThisCall;
            offered = credentialsDialog().ask(name, realm, attempt > 0);
            if (offered)
                given = offered->credentials;
        });
        if (refused || !given) {
            signIn = refused ? SignIn::Refused : SignIn::Cancelled;
            return -1;
        }
        // neon's buffers hold NE_ABUFSIZ bytes including the terminating zero, so a text of
        // exactly that size is already too long. It is refused, as a shortened password would be a
        // different one.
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
    // Held by exchange for a whole request; it guards the neon session and the per-call fields
    // below.
    std::mutex busy;
    SignIn signIn = SignIn::NotAsked;
    int questionsThisCall = 0;
    std::optional<CredentialsAnswer> offered; // what the user gave during this call
    std::string failure;
};

// An answer, and the credentials the user gave for it, which the server took.
struct Exchanged {
    Response response;
    std::optional<CredentialsAnswer> accepted;
};

// A request body handed to neon block by block, which stops once the caller gave the call up.
struct BodySource {
    const std::string* bytes = nullptr;
    std::size_t sent = 0;
};

// neon calls this until it returns 0, the end of the body; -1 breaks the request off. A body of 16
// bytes and a larger buffer give 16, then 0.
ssize_t provideBody(void* data, char* buffer, size_t size)
{
    auto* source = static_cast<BodySource*>(data);
    if (size == 0) { // neon starts (again) from the beginning
        source->sent = 0;
        return 0;
    }
    // Tested before the copy, so that a server asking for the body after the caller has left gets
    // none of it.
    if (callGivenUp())
        return -1;
    const std::size_t count = std::min(size, source->bytes->size() - source->sent);
    std::memcpy(buffer, source->bytes->data() + source->sent, count);
    source->sent += count;
    return static_cast<ssize_t>(count);
}

// The lock covers just the map of sessions; the use of a single session is guarded by its own
// mutex.
struct Pool {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<Session>> sessions;
};

Pool& pool()
{
    static Pool instance;
    return instance;
}

// Gives the one session of the address's origin, making it at the first call. The pool's lock is
// released on return, so a long request to one origin does not hold up calls to others.
std::shared_ptr<Session> sessionFor(const Address& address)
{
    initNeon();
    if (address.scheme == "https" && !ne_has_support(NE_FEATURE_SSL))
        throw FetchError(address.text() + " cannot be reached: this system's network library has no TLS.");
    std::lock_guard guard(pool().lock);
    // The lookup inserts an empty slot. Should making the session throw, the slot stays null and
    // the next call tries again.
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
    // Another call may have replaced the session already, and its newer one must stay. Erasing
    // drops just the pool's reference; the abandoned call holds its own until it ends.
    if (found != pool().sessions.end() && found->second == session)
        pool().sessions.erase(found);
}

// Writes the reason for a failed sign-in, without the address. A 401 for which no credentials were
// asked, or after which none were refused here, gets the plain "the server answered 401
// Unauthorized." form.
std::string signInMessage(const Session& session, const Response& response)
{
    const std::string answer = " (" + statusText(response) + ").";
    switch (session.signIn) {
    case SignIn::NeedsHttps: return kSignInNeedsHttps;
    case SignIn::Refused: return kSignInRefused + answer;
    case SignIn::Cancelled:
        return kSignInCancelled + (session.failure.empty() ? answer : ": " + session.failure + answer);
    case SignIn::Given:
    case SignIn::NotAsked: break;
    }
    return kServerAnswered + statusText(response) + ".";
}

// The text is lowered first, so the given words must be in lower case: "Connection reset by peer"
// matches "reset".
bool mentionsAny(const std::string& text, std::initializer_list<const char*> words)
{
    const std::string lowered = lower(text);
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return lowered.find(word) != std::string::npos; });
}

// neon tells a connection the server cut only in its message.
Failure failureOf(int result, const std::string& detail)
{
    switch (result) {
    case NE_TIMEOUT: return Failure::NoAnswerInTime;
    case NE_LOOKUP:
    case NE_CONNECT: return Failure::NoConnection;
    default:
        return mentionsAny(detail, {"closed", "reset", "broken pipe"}) ? Failure::ConnectionClosed : Failure::Other;
    }
}

// A time-out noticed by neon gets the same text as one noticed by the waiting side, so the user
// reads one message whichever limit ran out first.
CallFailed transportFailure(int result, const Address& address, const std::string& detail)
{
    const Failure failure = failureOf(result, detail);
    switch (failure) {
    case Failure::NoAnswerInTime: return CallFailed(failure, timedOutMessage(address.text()));
    case Failure::NoConnection: return CallFailed(failure, address.text() + " cannot be reached: " + detail + ".");
    default: return CallFailed(failure, address.text() + " could not be read: " + detail + ".");
    }
}

// Carries out one request on the network call's side: it clears the per-call state, sends, reads
// the body under the size cap, and then judges the outcome. The order of the checks after the loop
// decides which error is raised when several apply.
Exchanged exchange(Session& session, const Address& address, const Request& request, const FetchLimits& limits)
{
    std::lock_guard busy(session.busy);
    ne_set_connect_timeout(session.ne, wholeSeconds(limits.connectTimeout));
    ne_set_read_timeout(session.ne, wholeSeconds(limits.totalTimeout));
    // Reset once the lock is held, since until then these fields may belong to another call.
    session.signIn = SignIn::NotAsked;
    session.questionsThisCall = 0;
    session.offered.reset();
    session.failure.clear();
    // The wait for the lock may have been long; a call given up meanwhile sends nothing.
    if (callGivenUp())
        throw FetchError(kGivenUp);
    // Declared after the lock, so on return or throw the request is destroyed while the session is
    // still held.
    std::unique_ptr<ne_request, decltype(&ne_request_destroy)> call(
        ne_request_create(session.ne, request.method.c_str(), address.path.c_str()), ne_request_destroy);
    for (const auto& [name, value] : request.headers)
        ne_add_request_header(call.get(), name.c_str(), value.c_str());
    BodySource body{&request.body};
    // A PUT waits for the server's consent and draws its body through provideBody, even an empty
    // one. Other methods hand over a buffer that neon does not copy, so the request must outlive
    // the call.
    if (request.method == "PUT") {
        ne_set_request_flag(call.get(), NE_REQFLAG_EXPECT100, 1);
        ne_set_request_body_provider(call.get(), static_cast<ne_off_t>(request.body.size()), provideBody, &body);
    } else if (!request.body.empty()) {
        ne_set_request_body_buffer(call.get(), request.body.data(), request.body.size());
    }

    Response response;
    bool overflowed = false;
    int result = NE_OK;
    // neon asks for a retry when the request has to be sent again, as after a 401 for which it now
    // has credentials. The body read so far belongs to the earlier answer and is dropped.
    do {
        result = ne_begin_request(call.get());
        if (result != NE_OK)
            break;
        response.body.clear();
        char block[kBlockSize];
        ssize_t got = 0;
        while ((got = ne_read_response_block(call.get(), block, sizeof block)) > 0 && !callGivenUp()) {
            // Checked before appending, so the kept body stays within the cap: with a cap of 100
            // and 90 bytes held, a block of 10 fits and one of 11 overflows.
            if (response.body.size() + static_cast<std::size_t>(got) > limits.maxBytes) {
                overflowed = true;
                break;
            }
            response.body.append(block, static_cast<std::size_t>(got));
        }
        // Zero is the regular end of the body. A negative count is a read error, and a positive
        // one here means the caller gave up; in both cases the request is not ended normally.
        if (overflowed || got != 0) {
            result = NE_ERROR;
            break;
        }
        result = ne_end_request(call.get());
    } while (result == NE_RETRY);

    const ne_status* status = ne_get_status(call.get());
    response.status = status->code;
    response.reason = status->reason_phrase ? status->reason_phrase : "";
    // The rest of the answer may still be on its way; on a kept connection the next request could
    // take it for its own answer.
    if (overflowed || callGivenUp())
        ne_close_connection(session.ne);
    // Past the cap a failure's status still tells more than its size.
    if (overflowed && response.status >= 200 && response.status <= 299) {
        throw FetchError("the answer from " + address.text() + " is larger than " +
                         std::to_string(limits.maxBytes) + " bytes.");
    }
    // Comes before the transport failure, so a refused sign-in is explained in its own words and
    // not with neon's error text.
    if (response.status == 401 || result == NE_AUTH)
        throw FetchError(signInMessage(session, response));
    // An overflow that gets this far has a status outside 200 to 299 and is returned as an answer,
    // its body cut after the last block that fitted.
    if (result != NE_OK && !overflowed)
        throw transportFailure(result, address, ne_get_error(session.ne));
    // Header values belong to the request, which is destroyed on return, so they are copied.
    if (const char* etag = ne_get_response_header(call.get(), "ETag"))
        response.etag = etag;
    if (const char* location = ne_get_response_header(call.get(), "Location"))
        response.location = location;
    if (const char* token = ne_get_response_header(call.get(), "Lock-Token"))
        response.lockToken = token;
    // A refused sign-in has thrown above, so credentials offered in this call leave here just when
    // the server accepted them; without a question this is empty.
    return {std::move(response), std::move(session.offered)};
}

// The user's new credentials worked: they replace the known ones (and remembered ones that no
// longer work are dropped when the new ones are not to be remembered).
void keepAccepted(const Address& address, const CredentialsAnswer& answer)
{
    // Forgetting comes first; the other way round it would drop the credentials just kept.
    if (!answer.remember)
        forgetCredentials(address.origin());
    keepCredentials(address.origin(), answer);
}

// Splits the address into its parts, with scheme and host in lower case. A missing port becomes
// the scheme's default (80 or 443), a missing path "/", and the query stays attached to the path;
// a fragment is left out.
Address neonParseAddress(const std::string& url)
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
    // Freed before the check that may throw; the parts needed have been copied by then.
    ne_uri_free(&parsed);
    if (!ok || (address.scheme != "http" && address.scheme != "https") || address.path.front() != '/')
        throw FetchError("\"" + url + "\"" + kNotAnAddress);
    // An IPv6 host is stored without its brackets: "[::1]" becomes "::1".
    if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']')
        address.host = address.host.substr(1, address.host.size() - 2);
    return address;
}

Address neonResolveAddress(const Address& base, const std::string& reference)
{
    ne_uri baseUri{};
    ne_uri relative{};
    ne_uri resolved{};
    std::string text;
    // The three structures start zeroed, so they can be freed below even when parsing stopped
    // early.
    if (ne_uri_parse(base.text().c_str(), &baseUri) == 0 && ne_uri_parse(reference.c_str(), &relative) == 0) {
        ne_uri_resolve(&baseUri, &relative, &resolved);
        char* unparsed = ne_uri_unparse(&resolved);
        text = unparsed;
        std::free(unparsed);
    }
    ne_uri_free(&baseUri);
    ne_uri_free(&relative);
    ne_uri_free(&resolved);
    // The result goes through the same parsing as any address, so a reference to another scheme
    // raises. If either text did not parse, the reference is read on its own.
    return neonParseAddress(text.empty() ? reference : text);
}

// Runs the exchange as a network call and sorts out its end: failures raised inside it pass
// through, the waiting side's time-out also retires the session, and accepted credentials are
// kept.
Response neonSendAndRead(const Address& address, const Request& request, AnswerReader read, const FetchLimits& limits)
{
    auto session = sessionFor(address);
    Exchanged done;
    try {
        done = networkCall<Exchanged>(address.text(), limits.totalTimeout,
                                      [session, address, request, limits, read = std::move(read)] {
                                          Exchanged exchanged = exchange(*session, address, request, limits);
                                          // exchange has released the session by now, so a long
                                          // reading does not keep other calls to this origin
                                          // waiting.
                                          if (read)
                                              read(exchanged.response);
                                          return exchanged;
                                      });
    } catch (const CallFailed&) {
        // Raised inside the call, which has therefore ended and no longer holds its session; the
        // session may stay in the pool.
        throw;
    } catch (const FetchError& e) {
        // The waiting side's time-out or Cancel is known by its text alone, so both places must
        // build it with timedOutMessage.
        if (e.what() != timedOutMessage(address.text()))
            throw;
        discard(session);
        throw CallFailed(Failure::NoAnswerInTime, e.what());
    }
    // Done after the call and not inside it, so a call given up in the meantime changes no stored
    // credentials.
    if (done.accepted)
        keepAccepted(address, *done.accepted);
    return std::move(done.response);
}

std::string neonEscapePath(const std::string& path)
{
    // neon returns a string of its own making, which has to be released with free after copying.
    char* escaped = ne_path_escape(path.c_str());
    std::string text(escaped);
    std::free(escaped);
    return text;
}

std::optional<std::string> neonDecodePath(const std::string& escaped)
{
    // Null means a broken escape, such as a '%' without two hex digits; "%20" gives a space.
    char* plain = ne_path_unescape(escaped.c_str());
    if (!plain)
        return std::nullopt;
    std::string path(plain);
    std::free(plain);
    return path;
}

// Filled by position, so the order must match the fields of NetworkModule.
constexpr NetworkModule kModule{neonParseAddress, neonResolveAddress, neonSendAndRead, neonEscapePath, neonDecodePath};

} // namespace

} // namespace fp::http

// C linkage keeps the name unmangled, so it can be looked up as text with dlsym, and the
// visibility attribute exports it even from a build that hides symbols by default. The table is
// static and stays valid as long as the module is loaded.
extern "C" __attribute__((visibility("default"))) const fp::http::NetworkModule* fp_network_module()
{
    return &fp::http::kModule;
}
