#include "platform/errors.h"
#include "platform/service_forms.h"

#include <curl/curl.h>

#include <mutex>

namespace fp {

namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kAllowedProtocols = "http,https";

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Body {
    std::string bytes;
    std::size_t maxBytes = 0;
    bool overflowed = false;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* userData)
{
    auto* body = static_cast<Body*>(userData);
    const std::size_t length = size * count;
    if (body->bytes.size() + length > body->maxBytes) {
        body->overflowed = true;
        return 0; // aborts the transfer
    }
    body->bytes.append(data, length);
    return length;
}

class CurlUrlFetcher : public UrlFetcherService {
public:
    explicit CurlUrlFetcher(const FetchLimits& limits) : limits_(limits) { initCurl(); }

    std::string get(const std::string& url) override
    {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl)
            throw FetchError("The address " + url + " could not be fetched: the transfer could not start");
        Body body;
        body.maxBytes = limits_.maxBytes;
        char errorText[CURL_ERROR_SIZE] = {};
        CURL* handle = curl.get();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeout.count()));
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.totalTimeout.count()));
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);

        const CURLcode result = curl_easy_perform(handle);
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        const bool answered = result == CURLE_OK || body.overflowed || result == CURLE_FILESIZE_EXCEEDED;
        if (answered && (status < 200 || status > 299))
            throw FetchError("The address " + url + " could not be fetched: the server answered " +
                             std::to_string(status));
        if (body.overflowed || result == CURLE_FILESIZE_EXCEEDED)
            throw FetchError("The address " + url + " could not be fetched: the answer is larger than " +
                             std::to_string(limits_.maxBytes) + " bytes");
        if (result != CURLE_OK)
            throw FetchError("The address " + url + " could not be fetched: " +
                             (errorText[0] ? std::string(errorText) : curl_easy_strerror(result)));
        return std::move(body.bytes);
    }

private:
    FetchLimits limits_;
};

} // namespace

std::unique_ptr<UrlFetcherService> makeCurlUrlFetcher(const FetchLimits& limits)
{
    return std::make_unique<CurlUrlFetcher>(limits);
}

} // namespace fp
