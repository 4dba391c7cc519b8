/*
 * Tests endpoint parsing, the live service with and without a usable endpoint, and an end-to-end
 * post through the curl transport to a loopback listener. startWith fills the options the way a
 * build would; only the endpoint string changes between cases.
 */
#include "ErrorTracking/LiveErrorReportingService.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace navorel;

namespace {
void startWith(ErrorReportingService& service, const std::string& dsn) {
    service.start([&](ErrorReportingOptions& options) {
        options.dsn = dsn;
        options.environment = "Production";
        options.releaseName = "1.0.0 (1) Linux";
        options.dist = "1";
    });
}
} // namespace

TEST(ErrorReportingEndpoint, AcceptsOnlyKeyedHTTPSEndpoints) {
    struct Case {
        std::string dsn;
        std::optional<std::string> storeURL;
    };
    // The accepted cases show how origin, optional port and path prefix map into the store URL.
    // Each rejected case breaks one rule: plain http to a remote host, no key, an empty project, a
    // query string, another scheme, unparseable text, or empty input.
    const std::vector<Case> cases{
        {"https://abc123@o1.ingest.example.com/42", "https://o1.ingest.example.com/api/42/store/"},
        {"https://abc123@errors.example.com:8443/sub/path/7", "https://errors.example.com:8443/sub/path/api/7/store/"},
        {"http://abc123@127.0.0.1:9000/5", "http://127.0.0.1:9000/api/5/store/"},
        {"http://abc123@errors.example.com/5", std::nullopt},
        {"https://errors.example.com/42", std::nullopt},
        {"https://abc123@errors.example.com/", std::nullopt},
        {"https://abc123@errors.example.com/42?x=../", std::nullopt},
        {"ftp://abc123@errors.example.com/42", std::nullopt},
        {"not a url", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto endpoint = ErrorReportingEndpoint::parse(c.dsn);
        // Comparing optionals makes both a wrongly accepted and a wrongly rejected case fail, with
        // the endpoint string attached to the message.
        EXPECT_EQ(endpoint ? std::optional(endpoint->storeURL) : std::nullopt, c.storeURL) << c.dsn;
        if (endpoint) {
            EXPECT_EQ(endpoint->publicKey, "abc123");
            // The redacted form is what goes to the log, so the key must not appear in it.
            EXPECT_EQ(endpoint->redacted.find("abc123"), std::string::npos);
        }
    }
}

TEST(LiveErrorReportingService, SendsNothingWithoutAUsableEndpoint) {
    // One endpoint string per reason for turning reporting off: empty, plain http to a remote
    // host, and no key.
    for (const std::string dsn : {"", "http://key@errors.example.com/1", "https://errors.example.com/1"}) {
        auto transport = std::make_shared<FakeErrorEventTransport>();
        LiveErrorReportingService service(transport);
        // Before start there is no endpoint, so even this first capture returns an empty ID.
        EXPECT_EQ(service.captureMessage("before start"), "");
        startWith(service, dsn);
        EXPECT_EQ(service.captureMessage("hello"), "");
        EXPECT_EQ(service.captureError(ErrorValue{"ScriptacularError", "missingScript", 6, "Missing job"}), "");
        EXPECT_TRUE(transport->sent().empty()) << dsn;
    }
}

TEST(LiveErrorReportingService, PostsEventsWithTheScopesContext) {
    auto transport = std::make_shared<FakeErrorEventTransport>();
    LiveErrorReportingService service(transport);
    startWith(service, "https://abc123@o1.ingest.example.com/42");
    std::string id;
    service.configureScope([&](ErrorReportingScope& scope) {
        scope.setContext("Custom Metadata", {{"browser", "org.chromium.chromium"}});
        // captureError runs inside the scope callback, after the context is set, so the first
        // event carries the context.
        id = service.captureError(ErrorValue{"ScriptacularError", "missingScript", 6, "Missing job"});
    });
    // The context set above is still on the scope, so this later message carries it too.
    const auto messageID = service.captureMessage("Initial launch after install/update");

    const auto sent = transport->sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].url, "https://o1.ingest.example.com/api/42/store/");
    EXPECT_EQ(sent[0].url.find("abc123"), std::string::npos);
    EXPECT_NE(std::find_if(sent[0].headers.begin(), sent[0].headers.end(),
                           [](const std::string& h) { return h.find("sentry_key=abc123") != std::string::npos; }),
              sent[0].headers.end());

    const auto error = nlohmann::json::parse(sent[0].body);
    EXPECT_EQ(error["event_id"], id);
    // 32 hex characters, as produced by newEventID.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(error["level"], "error");
    EXPECT_EQ(error["exception"]["values"][0]["type"], "ScriptacularError");
    EXPECT_EQ(error["exception"]["values"][0]["value"], "Missing job");
    EXPECT_EQ(error["tags"]["error.case"], "missingScript");
    EXPECT_EQ(error["environment"], "Production");
    EXPECT_EQ(error["release"], "1.0.0 (1) Linux");
    EXPECT_EQ(error["dist"], "1");
    EXPECT_EQ(error["contexts"]["Custom Metadata"]["browser"], "org.chromium.chromium");

    const auto message = nlohmann::json::parse(sent[1].body);
    EXPECT_EQ(message["event_id"], messageID);
    EXPECT_NE(messageID, id);
    EXPECT_EQ(message["message"]["formatted"], "Initial launch after install/update");
    EXPECT_EQ(message["contexts"]["Custom Metadata"]["browser"], "org.chromium.chromium");
}

TEST(CurlErrorEventTransport, PostsTheEventToALoopbackListener) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0 from the zeroed address, so bind picks a free port and getsockname below
    // reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    std::string received;
    // Accepts one connection, reads one request, answers 200 and closes. received is read only
    // after join.
    std::thread server([&] {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) return;
        char buffer[4096];
        // Headers, then as many body bytes as announced.
        for (;;) {
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
            const auto end = received.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            const auto lengthAt = received.find("Content-Length: ");
            // 16 is the length of "Content-Length: ". stoul stops at the first non-digit, so
            // "312\r\n..." gives 312.
            const std::size_t bodyLength = lengthAt == std::string::npos ? 0 : std::stoul(received.substr(lengthAt + 16));
            // Stops once the header block and the announced body are all in received, instead of
            // waiting for the stream to end.
            if (received.size() >= end + 4 + bodyLength) break;
        }
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
        (void)::write(client, reply.data(), reply.size());
        ::close(client);
    });

    auto transport = std::make_shared<CurlErrorEventTransport>();
    LiveErrorReportingService service(transport);
    // Plain http is accepted here only because the host is loopback.
    startWith(service, "http://abc123@127.0.0.1:" + std::to_string(port) + "/42");
    const auto id = service.captureError(ErrorValue{"ScriptacularError", "malformedScript", 4, "Malformed script"});
    // The transport is drained before the server thread is joined and received is inspected.
    transport->waitUntilIdle();
    server.join();
    ::close(listener);

    // An endpoint path of /42 yields the store path /api/42/store/.
    EXPECT_TRUE(received.starts_with("POST /api/42/store/ HTTP/1.1\r\n")) << received;
    EXPECT_NE(received.find("sentry_key=abc123"), std::string::npos);
    // The body starts right after the blank line that ends the headers.
    const auto body = nlohmann::json::parse(received.substr(received.find("\r\n\r\n") + 4));
    EXPECT_EQ(body["event_id"], id);
    EXPECT_EQ(body["exception"]["values"][0]["value"], "Malformed script");
}
