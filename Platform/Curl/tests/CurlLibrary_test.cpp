#include "Curl/CurlLibrary.h"

#include <gtest/gtest.h>

using namespace navorel;

// The installed library answers working functions (a URL is taken apart
// without any network); a missing one is an error naming it and the loader's
// reason, never a crash.
TEST(CurlLibrary, OpensTheInstalledLibraryOrSaysWhyNot) {
    struct Case {
        std::string soname;
        bool opens;
    };
    const std::vector<Case> cases{{curlSoname, true}, {"libcurl-navorel-missing.so.4", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soname);
        const auto curl = openCurl(c.soname);
        if (!c.opens) {
            ASSERT_FALSE(curl.has_value());
            EXPECT_EQ(curl.error().library, c.soname);
            EXPECT_NE(curl.error().message().find("cannot open shared object file"), std::string::npos)
                << curl.error().message();
            continue;
        }
        ASSERT_TRUE(curl.has_value()) << curl.error().message();
        CURLU* url = curl->url();
        ASSERT_NE(url, nullptr);
        ASSERT_EQ(curl->url_set(url, CURLUPART_URL, "https://example.org:8443/feed", 0), CURLUE_OK);
        char* host = nullptr;
        ASSERT_EQ(curl->url_get(url, CURLUPART_HOST, &host, 0), CURLUE_OK);
        EXPECT_STREQ(host, "example.org");
        curl->free(host);
        curl->url_cleanup(url);
    }
}

// easy_init needs the global set-up that the program's copy makes.
TEST(CurlLibrary, TheProgramsCopyIsInitialised) {
    const auto& curl = curlLibrary();
    ASSERT_TRUE(curl.has_value()) << curl.error().message();
    CURL* handle = curl->easy_init();
    EXPECT_NE(handle, nullptr);
    curl->easy_cleanup(handle);
}
