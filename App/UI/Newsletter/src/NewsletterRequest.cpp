/*
 * Builds and sends the newsletter sign-up. formURLEncoded escapes each byte of a value,
 * newsletterSignupBody joins the two escaped fields, and postNewsletterSignup posts that body once
 * through the curl functions from curlLibrary(). It reduces the whole outcome to accepted or not.
 * A missing library, a disallowed address, no handle, a transfer error or a time-out each answer
 * false, exactly as a non-2xx status does. NewsletterServerKey supplies the base address that the
 * route is appended to.
 */
#include "Newsletter/NewsletterRequest.h"

#include "Curl/CurlLibrary.h"
#include "Logging/SystemLog.h"
#include "Updater/FeedFetcher.h"

#include <cstdlib>
#include <memory>

namespace navorel {

namespace {

bool isQueryCharacterLeftAsIs(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // The URL-query characters less the ones a form value must not carry raw.
    return c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '?';
}

// Takes every byte of the response and keeps none of it; returning less than size * count would
// make curl abort the transfer.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

} // namespace

std::string formURLEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    // An escaped byte becomes three characters, so this covers the worst case: 10,000 "&" give
    // 30,000 characters.
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isQueryCharacterLeftAsIs(byte)) {
            encoded.push_back(c);
        } else {
            // The high nibble, then the low one: '@' is byte 0x40, giving hex[4] and hex[0], so
            // "%40".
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
    // The form shows this failure as any other; the log says why.
    const auto& curl = curlLibrary();
    if (!curl) {
        SystemLog("Newsletter").error("Could not send the sign-up: " + curl.error().message());
        return false;
    }
    // Same rule as the update feed: never plain HTTP to another machine.
    if (!isAllowedUpdaterAddress(address)) return false;
    std::unique_ptr<CURL, decltype(curl->easy_cleanup)> handle(curl->easy_init(), curl->easy_cleanup);
    if (!handle) return false;
    std::unique_ptr<curl_slist, decltype(curl->slist_free_all)> headers(
        curl->slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"), curl->slist_free_all);
    // curl adds "Expect: 100-continue" to larger bodies; the form sets no
    // header besides its content type.
    headers.reset(curl->slist_append(headers.release(), "Expect:"));
    // The 5-second timeout becomes 5000 milliseconds here, the unit CURLOPT_TIMEOUT_MS expects.
    const long timeout = static_cast<long>(std::chrono::milliseconds(newsletterRequestTimeout).count());
    curl->easy_setopt(handle.get(), CURLOPT_URL, address.c_str());
    curl->easy_setopt(handle.get(), CURLOPT_PROTOCOLS_STR, "https,http");
    // Redirects are not followed, so a 3xx answer ends the transfer and counts as not accepted.
    curl->easy_setopt(handle.get(), CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its time-out; this runs on a worker thread, not the main
    // one.
    curl->easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(handle.get(), CURLOPT_POST, 1L);
    curl->easy_setopt(handle.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl->easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl->easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
    curl->easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, timeout);
    curl->easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, discard);
    if (curl->easy_perform(handle.get()) != CURLE_OK) return false;
    long status = 0;
    curl->easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    // Only 200 to 299 count as accepted; a status left at 0 because no response code arrived fails
    // too.
    return status >= 200 && status <= 299;
}

NewsletterServerKey::Value NewsletterServerKey::liveValue() {
    // An empty NAVOREL_NEWSLETTER_URL counts as unset, so the default server is used.
    if (const char* address = std::getenv("NAVOREL_NEWSLETTER_URL"); address && *address) return address;
    return std::string(defaultNewsletterServer);
}

} // namespace navorel
