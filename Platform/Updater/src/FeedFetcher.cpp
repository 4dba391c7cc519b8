/*
 * Checks update addresses and downloads the feed through libcurl, which curlLibrary() loads at run
 * time and which may be absent. parseAddress lets curl split an address into scheme and host, and
 * isAllowedUpdaterAddress judges that pair. LiveFeedFetcher::fetch runs that check before one
 * blocking transfer whose chunks collect gathers under a byte cap, then maps the curl result, the
 * cap flag and the HTTP status to an UpdaterError kind or the body.
 */
#include "Updater/FeedFetcher.h"

#include "Curl/CurlLibrary.h"

#include <arpa/inet.h>

#include <memory>
#include <optional>

namespace navorel {

namespace {

struct ParsedAddress {
    std::string scheme;
    std::string host;
};

// None when curl cannot be had either: an address that cannot be checked is
// not let through.
std::optional<ParsedAddress> parseAddress(std::string_view url) {
    const auto& curl = curlLibrary();
    if (!curl) return std::nullopt;
    // url_cleanup frees the handle on every return; a handle that could not be made, or an address
    // curl will not parse, answers none.
    std::unique_ptr<CURLU, decltype(curl->url_cleanup)> handle(curl->url(), curl->url_cleanup);
    if (!handle || curl->url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    char* scheme = nullptr;
    char* host = nullptr;
    ParsedAddress parsed;
    // A part curl cannot give leaves its pointer null, and curl's free accepts null, so both frees
    // run unconditionally.
    if (curl->url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) parsed.scheme = scheme;
    if (curl->url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) parsed.host = host;
    curl->free(scheme);
    curl->free(host);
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

// Curl calls this for each received chunk, after content decoding, so the cap counts decoded
// bytes. With the 4194304-byte default, 4190000 kept bytes plus an 8192-byte chunk exceed it:
// nothing of that chunk is kept, and returning 0 instead of bytes makes curl abort.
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
    // Plain http passes only for a loopback host, so a server on this machine works and every
    // other non-https scheme is refused.
    return address->scheme == "http" && isLoopbackHost(address->host);
}

LiveFeedFetcher::LiveFeedFetcher(Limits limits) : limits_(limits) {}

std::expected<std::string, UpdaterError> LiveFeedFetcher::fetch(const std::string& url) {
    using Kind = UpdaterError::Kind;
    // Before the address check, which needs curl too: a missing library is
    // no fault of the address.
    const auto& curl = curlLibrary();
    if (!curl) return std::unexpected(UpdaterError{Kind::connectionFailed, curl.error().message()});
    if (!isAllowedUpdaterAddress(url)) return std::unexpected(UpdaterError{Kind::feedAddressRejected, url});
    std::unique_ptr<CURL, decltype(curl->easy_cleanup)> handle(curl->easy_init(), curl->easy_cleanup);
    if (!handle) return std::unexpected(UpdaterError{Kind::connectionFailed, "no transfer handle"});
    Download download;
    download.limit = limits_.maximumBytes;
    // One millisecond count bounds both the connection and the whole transfer, so a slow connect
    // and a slow body both end as timedOut.
    const long timeout = static_cast<long>(limits_.timeout.count());
    curl->easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    // The address was checked above; redirects are not followed, so the
    // check also holds for where the bytes come from.
    curl->easy_setopt(handle.get(), CURLOPT_PROTOCOLS_STR, "https,http");
    curl->easy_setopt(handle.get(), CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, since fetch runs on a background thread.
    curl->easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, timeout);
    curl->easy_setopt(handle.get(), CURLOPT_CONNECTTIMEOUT_MS, timeout);
    // Refuses up front a body the server announces as larger than the cap; collect covers bodies
    // of unknown length and compressed ones.
    curl->easy_setopt(handle.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maximumBytes));
    curl->easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, collect);
    curl->easy_setopt(handle.get(), CURLOPT_WRITEDATA, &download);
    curl->easy_setopt(handle.get(), CURLOPT_ACCEPT_ENCODING, "");
    const CURLcode result = curl->easy_perform(handle.get());
    // The flag is checked before the result code because the aborted write reaches curl as a write
    // error, which would otherwise become connectionFailed.
    if (download.exceeded || result == CURLE_FILESIZE_EXCEEDED) {
        return std::unexpected(UpdaterError{Kind::feedTooLarge, "more than " + std::to_string(limits_.maximumBytes) + " bytes"});
    }
    if (result == CURLE_OPERATION_TIMEDOUT) return std::unexpected(UpdaterError{Kind::timedOut, curl->easy_strerror(result)});
    if (result != CURLE_OK) return std::unexpected(UpdaterError{Kind::connectionFailed, curl->easy_strerror(result)});
    long status = 0;
    curl->easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    // Any other status, including an unfollowed redirect or 0 when no response code was had, ends
    // as httpStatus, e.g. "HTTP 301".
    if (status != 200) return std::unexpected(UpdaterError{Kind::httpStatus, "HTTP " + std::to_string(status)});
    return std::move(download.body);
}

} // namespace navorel
