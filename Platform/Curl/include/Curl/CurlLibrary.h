#pragma once

#include "SharedLibrary/SharedLibrary.h"

#include <curl/curl.h>

#include <expected>
#include <string>

namespace navorel {

// The libcurl functions this program calls, named without their "curl_"
// prefix. libcurl and the libraries it needs (TLS, Kerberos, LDAP, SSH,
// HTTP/2) are a quarter of what the program would load at start, for the
// update feed, error reports and the newsletter sign-up only; so it is opened
// at the first of those instead.
struct CurlFunctions {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_free) free = nullptr;
};

inline constexpr const char* curlSoname = "libcurl.so.4";

// Opens the library `soname` and looks up the functions above; nothing is
// initialised. The program's own copy is curlLibrary(); tests open others.
std::expected<CurlFunctions, SharedLibraryError> openCurl(const std::string& soname);

// libcurl, opened and globally initialised by the first call in the process,
// whichever thread makes it; later calls answer the same functions, or the
// same error.
const std::expected<CurlFunctions, SharedLibraryError>& curlLibrary();

} // namespace navorel
