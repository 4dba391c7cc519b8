#include "Curl/CurlLibrary.h"

namespace navorel {

std::expected<CurlFunctions, SharedLibraryError> openCurl(const std::string& soname) {
    auto library = SharedLibrary::open(soname);
    if (!library) return std::unexpected(std::move(library.error()));
    CurlFunctions curl;
    for (auto found : {library->find("curl_global_init", curl.global_init),
                       library->find("curl_easy_init", curl.easy_init),
                       library->find("curl_easy_setopt", curl.easy_setopt),
                       library->find("curl_easy_perform", curl.easy_perform),
                       library->find("curl_easy_getinfo", curl.easy_getinfo),
                       library->find("curl_easy_strerror", curl.easy_strerror),
                       library->find("curl_easy_cleanup", curl.easy_cleanup),
                       library->find("curl_slist_append", curl.slist_append),
                       library->find("curl_slist_free_all", curl.slist_free_all),
                       library->find("curl_url", curl.url),
                       library->find("curl_url_set", curl.url_set),
                       library->find("curl_url_get", curl.url_get),
                       library->find("curl_url_cleanup", curl.url_cleanup),
                       library->find("curl_free", curl.free)}) {
        if (!found) return std::unexpected(std::move(found.error()));
    }
    return curl;
}

const std::expected<CurlFunctions, SharedLibraryError>& curlLibrary() {
    // Never destroyed: error reports may still be sent from their own thread
    // while the process exits. curl wants its global set-up once, before any
    // other of its calls; a static's initialisation runs once even when
    // threads race to it.
    static const auto* library = [] {
        auto curl = new std::expected<CurlFunctions, SharedLibraryError>(openCurl(curlSoname));
        if (*curl) (*curl)->global_init(CURL_GLOBAL_DEFAULT);
        return curl;
    }();
    return *library;
}

} // namespace navorel
