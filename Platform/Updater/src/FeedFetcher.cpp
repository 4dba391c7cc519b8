#include "Updater/FeedFetcher.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <optional>

namespace navorel {

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct ParsedAddress {
    std::string scheme;
    std::string host;
};

std::optional<ParsedAddress> parseAddress(std::string_view url) {
    initialiseCurlOnce();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return std::nullopt;
    char* scheme = nullptr;
    char* host = nullptr;
    ParsedAddress parsed;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) parsed.scheme = scheme;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) parsed.host = host;
    curl_free(scheme);
    curl_free(host);
    return parsed;
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

struct Download {
    std::string body;
    std::size_t limit = 0;
    bool exceeded = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
    auto& download = *static_cast<Download*>(target);
    const std::size_t bytes = size * count;
    if (download.body.size() + bytes > download.limit) {
        download.exceeded = true;
        return 0; // ends the transfer
    }
    download.body.append(data, bytes);
    return bytes;
}

} // namespace

bool isAllowedUpdaterAddress(std::string_view url) {
    auto address = parseAddress(url);
    if (!address || address->host.empty()) return false;
    if (address->scheme == "https") return true;
    return address->scheme == "http" && isLoopbackHost(address->host);
}

LiveFeedFetcher::LiveFeedFetcher(Limits limits) : limits_(limits) { initialiseCurlOnce(); }

std::expected<std::string, UpdaterError> LiveFeedFetcher::fetch(const std::string& url) {
    using Kind = UpdaterError::Kind;
    if (!isAllowedUpdaterAddress(url)) return std::unexpected(UpdaterError{Kind::feedAddressRejected, url});
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return std::unexpected(UpdaterError{Kind::connectionFailed, "no transfer handle"});
    Download download;
    download.limit = limits_.maximumBytes;
    const long timeout = static_cast<long>(limits_.timeout.count());
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // The address was checked above; redirects are not followed, so the
    // check also holds for where the bytes come from.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, timeout);
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maximumBytes));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, "");
    const CURLcode result = curl_easy_perform(curl.get());
    if (download.exceeded || result == CURLE_FILESIZE_EXCEEDED) {
        return std::unexpected(UpdaterError{Kind::feedTooLarge, "more than " + std::to_string(limits_.maximumBytes) + " bytes"});
    }
    if (result == CURLE_OPERATION_TIMEDOUT) return std::unexpected(UpdaterError{Kind::timedOut, curl_easy_strerror(result)});
    if (result != CURLE_OK) return std::unexpected(UpdaterError{Kind::connectionFailed, curl_easy_strerror(result)});
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) return std::unexpected(UpdaterError{Kind::httpStatus, "HTTP " + std::to_string(status)});
    return std::move(download.body);
}

} // namespace navorel
