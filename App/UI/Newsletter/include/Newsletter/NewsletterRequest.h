#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace navorel {

// The sign-up route on the newsletter server, after its base address.
inline constexpr std::string_view newsletterSignupRoute = "/api/emails/embed-subscribe/fernquill";
// How long a sign-up may take before it counts as failed.
inline constexpr std::chrono::seconds newsletterRequestTimeout{5};

// Percent-encodes the UTF-8 bytes of every character outside the URL-query
// characters, and of each of ":#[]@!$&'()*+,;=", in upper-case hex.
std::string formURLEncoded(std::string_view text);

// "email=<address>&tag=<tag>", both encoded as above.
std::string newsletterSignupBody(std::string_view emailAddress, std::string_view tag);

// Sends the sign-up form to `baseAddress` + the route as a POST with the
// form content type, waiting at most the request timeout. True when a
// response with a 2xx status came; the body is not read. Only HTTPS, or
// HTTP to a loopback server, is sent to.
bool postNewsletterSignup(std::string_view baseAddress, const std::string& body);

// The newsletter server's base address: NAVOREL_NEWSLETTER_URL when set,
// else the maker's server.
struct NewsletterServerKey {
    using Value = std::string;
    static Value liveValue();
    static Value testValue() { return liveValue(); }
};

inline constexpr std::string_view defaultNewsletterServer = "https://newsletter.fernquill.com";

} // namespace navorel
