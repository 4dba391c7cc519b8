#include "Newsletter/NewsletterRequest.h"

#include "Updater/FeedFetcher.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace navorel {

namespace {

bool isQueryCharacterLeftAsIs(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // The URL-query characters less the ones a form value must not carry raw.
    return c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '?';
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

} // namespace

std::string formURLEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isQueryCharacterLeftAsIs(byte)) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(hex[byte >> 4]);
            encoded.push_back(hex[byte & 0x0F]);
        }
    }
    return encoded;
}

std::string newsletterSignupBody(std::string_view emailAddress, std::string_view tag) {
    return "email=" + formURLEncoded(emailAddress) + "&tag=" + formURLEncoded(tag);
}

bool postNewsletterSignup(std::string_view baseAddress, const std::string& body) {
    const std::string address = std::string(baseAddress) + std::string(newsletterSignupRoute);
    // Same rule as the update feed: never plain HTTP to another machine.
    if (!isAllowedUpdaterAddress(address)) return false;
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return false;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"), curl_slist_free_all);
    // curl adds "Expect: 100-continue" to larger bodies; the form sets no
    // header besides its content type.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    const long timeout = static_cast<long>(std::chrono::milliseconds(newsletterRequestTimeout).count());
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, discard);
    if (curl_easy_perform(curl.get()) != CURLE_OK) return false;
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status <= 299;
}

NewsletterServerKey::Value NewsletterServerKey::liveValue() {
    if (const char* address = std::getenv("NAVOREL_NEWSLETTER_URL"); address && *address) return address;
    return std::string(defaultNewsletterServer);
}

} // namespace navorel
