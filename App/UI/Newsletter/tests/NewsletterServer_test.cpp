/*
 * Runs NewsletterSignupForm::subscribe against a FormServer, pointed to by a scoped override of
 * NewsletterServerKey, and checks the wire traffic. A sign-up must be one POST to the route with
 * the form content type and no Expect header, and its body must decode back to the exact address
 * and tag. Only 2xx answers count as accepted. Invalid addresses, plain remote HTTP, refused
 * connections and silent servers answer false. The last test reads the environment variable behind
 * the live server address.
 */
#include "Newsletter/NewsletterRequest.h"
#include "Newsletter/NewsletterSignupForm.h"

#include "Dependencies/DependencyValues.h"
#include "support/FormServer.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace navorel;

namespace {
constexpr std::string_view tag = "com.fernquill.navorel";

bool subscribeAt(const std::string& server, const std::string& address) {
    // The override is scoped, so the server address reverts when subscribeAt returns.
    DependencyOverride<NewsletterServerKey> scoped{server};
    return NewsletterSignupForm::subscribe(address, std::string(tag));
}
} // namespace

TEST(NewsletterServer, ASignUpIsOneFormPostToTheRoute) {
    FormServer server(201);
    ASSERT_TRUE(subscribeAt(server.baseAddress(), "jane+news@example.com"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/emails/embed-subscribe/fernquill");
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(requests[0].headers.contains("expect"));
    // '+' and '@' are escaped as "%2B" and "%40", while the tag's dots pass unchanged.
    EXPECT_EQ(requests[0].body, "email=jane%2Bnews%40example.com&tag=com.fernquill.navorel");
    EXPECT_EQ(decodeForm(requests[0].body),
              (std::map<std::string, std::string>{{"email", "jane+news@example.com"}, {"tag", std::string(tag)}}));
}

TEST(NewsletterServer, OnlyA2xxAnswerCountsAsAccepted) {
    struct Case {
        int status;
        bool accepted;
    };
    for (const auto& c : std::vector<Case>{{200, true}, {204, true}, {299, true}, {301, false}, {400, false},
                                           {404, false}, {500, false}, {503, false}}) {
        FormServer server(c.status);
        EXPECT_EQ(subscribeAt(server.baseAddress(), "jane@example.com"), c.accepted) << c.status;
        // Each status, redirects and errors included, comes from exactly one request: nothing is
        // retried.
        EXPECT_EQ(server.requests().size(), 1u) << c.status;
    }
}

TEST(NewsletterServer, AnUnusualAddressArrivesUnchanged) {
    // 9,988 'k' plus the 12 characters of "@example.com" make 10,000, so a long address must
    // arrive whole.
    std::string longAddress(9'988, 'k');
    longAddress += "@example.com";
    ASSERT_EQ(longAddress.size(), 10'000u);
    for (const std::string& address : {std::string("o'neil&co+x@b\xC3\xA4" "ckerei.de"), longAddress}) {
        FormServer server(200);
        ASSERT_TRUE(subscribeAt(server.baseAddress(), address));
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].body, newsletterSignupBody(address, tag));
        EXPECT_EQ(decodeForm(requests[0].body).at("email"), address);
    }
}

TEST(NewsletterServer, NothingIsSentForAnInvalidAddressOrAPlainRemoteServer) {
    FormServer server(200);
    EXPECT_FALSE(subscribeAt(server.baseAddress(), "\"jane\"@example.com"));
    EXPECT_FALSE(subscribeAt(server.baseAddress(), "jane@example.com, bob@example.com"));
    // Both rejected addresses fail validation before any request, so the server records nothing.
    EXPECT_TRUE(server.requests().empty());
    // Plain HTTP to a remote host answers false.
    EXPECT_FALSE(subscribeAt("http://newsletter.invalid", "jane@example.com"));
}

TEST(NewsletterServer, ARefusedConnectionFails) {
    EXPECT_FALSE(subscribeAt(refusingAddress(), "jane@example.com"));
}

TEST(NewsletterServer, AServerThatNeverAnswersFailsAfterTheTimeout) {
    FormServer server(200, /*silent=*/true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(subscribeAt(server.baseAddress(), "jane@example.com"));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(server.requests().size(), 1u);
    // The lower bound sits 100 ms under the 5-second timeout; the upper bound leaves room for a
    // slow machine.
    EXPECT_GE(waited, std::chrono::milliseconds(4'900));
    EXPECT_LT(waited, std::chrono::seconds(15));
}

TEST(NewsletterServer, TheServerAddressComesFromTheEnvironmentOrDefaults) {
    ::unsetenv("NAVOREL_NEWSLETTER_URL");
    EXPECT_EQ(NewsletterServerKey::liveValue(), "https://newsletter.fernquill.com");
    ::setenv("NAVOREL_NEWSLETTER_URL", "http://127.0.0.1:9/", 1);
    EXPECT_EQ(NewsletterServerKey::liveValue(), "http://127.0.0.1:9/");
    ::unsetenv("NAVOREL_NEWSLETTER_URL");
}
