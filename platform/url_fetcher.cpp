/*
 * Fetches the body of an address over HTTP behind the UrlFetcherService interface. The public call
 * hands the work to a private loop that sends, judges the answer and moves on to the next address,
 * and it rewords a FetchError so that the message starts from the address first asked for. The
 * same limits are passed to each request of a chain.
 */
#include "platform/errors.h"
#include "platform/http.h"
#include "platform/service_forms.h"

namespace fp {

namespace {

constexpr int kMaxRedirects = 5;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string failure(const std::string& url, const std::string& why)
{
    return "The address " + url + " could not be fetched: " + why;
}

// GET through the platform's HTTP stack, following at most a few redirects and only within the
// address's origin; any final answer other than 2xx is a failure.
class HttpUrlFetcher : public UrlFetcherService {
public:
    explicit HttpUrlFetcher(const FetchLimits& limits) : limits_(limits) {}

    // Only FetchError is reworded; other exceptions pass through unchanged.
    std::string get(const std::string& url) override
    {
        try {
            return follow(url);
        } catch (const FetchError& e) {
            throw FetchError(failure(url, e.what()));
        }
    }

private:
    std::string follow(const std::string& url)
    {
        http::Address address = http::parseAddress(url);
        // Five redirects are followed at most, so one call sends up to six requests.
        for (int redirects = 0;; ++redirects) {
            const http::Response response = http::send(address, {}, limits_);
            // A redirect status without a location cannot be followed; it counts as a final answer
            // and fails the 2xx test below.
            if (!isRedirect(response.status) || response.location.empty()) {
                if (response.status < 200 || response.status > 299)
                    throw FetchError("the server answered " + http::statusText(response));
                return response.body;
            }
            if (redirects == kMaxRedirects)
                throw FetchError("more than " + std::to_string(kMaxRedirects) + " redirects");
            // The location is resolved against the address just asked, not the first one, so a
            // relative one works after earlier hops.
            http::Address next = http::resolveAddress(address, response.location);
            if (!http::mayFollowRedirect(address, next))
                throw FetchError("it is sent on to " + next.text() + ", which is not on " + address.origin() +
                                 ", and is read only from there");
            address = std::move(next);
        }
    }

    FetchLimits limits_;
};

} // namespace

std::unique_ptr<UrlFetcherService> makeHttpUrlFetcher(const FetchLimits& limits)
{
    return std::make_unique<HttpUrlFetcher>(limits);
}

} // namespace fp
