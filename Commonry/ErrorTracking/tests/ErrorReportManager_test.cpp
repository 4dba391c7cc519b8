/*
 * Tests ErrorReportManager and ErrorCaptureClient against fakes installed through dependency
 * overrides. Each test builds a Tracking bundle: the fake service records start options, the spy
 * records captured messages and the counting defaults record every read and write. The tests check
 * the options chosen for each build, the once-per-version launch message, which endpoint source
 * takes priority, and whether the test capture client keeps every message under concurrent use.
 */
#include "ErrorTracking/ErrorCaptureClient.h"
#include "ErrorTracking/ErrorReportManager.h"
#include "ErrorTracking/ErrorReportingService.h"

#include "Dependencies/DependencyValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace navorel;

namespace {
// Counts every access, to show which paths leave the store alone.
class CountingUserDefaults final : public UserDefaults {
public:
    std::optional<nlohmann::json> object(std::string_view key) const override {
        ++accesses;
        return inner.object(key);
    }
    void set(std::string_view key, nlohmann::json value) override {
        ++accesses;
        inner.set(key, std::move(value));
    }
    void remove(std::string_view key) override {
        ++accesses;
        inner.remove(key);
    }
    // keys() is not counted, so accesses covers only reads, writes and removals.
    std::vector<std::string> keys() const override { return inner.keys(); }

    // Mutable so that the const object() can still increment it.
    mutable std::atomic<int> accesses{0};
    FakeUserDefaults inner;
};

// Members are initialized in declaration order, so the three fakes exist before the overrides that
// install them are constructed.
struct Tracking {
    std::shared_ptr<FakeErrorReportingService> service = std::make_shared<FakeErrorReportingService>();
    std::shared_ptr<ErrorCaptureClient::Spy> spy = std::make_shared<ErrorCaptureClient::Spy>();
    std::shared_ptr<CountingUserDefaults> defaults = std::make_shared<CountingUserDefaults>();
    DependencyOverride<ErrorReportingServiceKey> serviceOverride{service};
    DependencyOverride<ErrorCaptureClientKey> captureOverride{ErrorCaptureClient::spying(spy)};
    DependencyOverride<UserDefaultsKey> defaultsOverride{defaults};
};
} // namespace

TEST(ErrorReportManager, StartsTheReporterWithTheBuildsSettings) {
    struct Case {
        bool dev;
        bool beta;
        std::string environment;
        double sampleRate;
    };
    // Every combination of the dev and beta flags, with the environment and sample rate each one
    // must produce.
    for (const auto& c : std::vector<Case>{{false, false, "Production", 0.25},
                                           {false, true, "Beta", 1.0},
                                           {true, false, "Dev", 0.25},
                                           {true, true, "Dev Beta", 0.25}}) {
        Tracking tracking;
        // sendLaunchPing is false, so only the start path runs.
        ErrorReportManager manager("https://key@errors.example.com/42", c.dev, c.beta, "1.0.0 (1)", false);
        EXPECT_EQ(manager.dsn, "https://key@errors.example.com/42");
        EXPECT_EQ(manager.isDevBuild, c.dev);
        EXPECT_EQ(manager.isBetaBuild, c.beta);
        EXPECT_EQ(manager.appVersion, "1.0.0 (1)");

        const auto starts = tracking.service->starts();
        ASSERT_EQ(starts.size(), 1u);
        const auto& options = starts.front();
        EXPECT_EQ(options.environment, c.environment);
        EXPECT_EQ(options.tracesSampleRate, c.sampleRate);
        EXPECT_EQ(options.dsn, "https://key@errors.example.com/42");
        // dist and releaseName come from AppDetails, not from the appVersion argument. These
        // expectations hold only while AppDetails reports build 1 and version 1.0.0 (1).
        EXPECT_EQ(options.dist, "1");
        EXPECT_EQ(options.releaseName, "1.0.0 (1) Linux");
        EXPECT_FALSE(options.debug);
        EXPECT_FALSE(options.enableAppHangTracking);
        EXPECT_FALSE(options.enableCoreDataTracing);
        EXPECT_TRUE(options.enableCaptureFailedRequests);
        EXPECT_FALSE(options.enableFileIOTracing);
        EXPECT_TRUE(options.enableMetricKit);
        EXPECT_TRUE(options.enableSwiftAsyncStacktraces);
        // Without the launch message the stored version is neither read nor written.
        EXPECT_EQ(tracking.defaults->accesses.load(), 0);
        EXPECT_TRUE(tracking.spy->capturedMessages().empty());
    }
}

TEST(ErrorReportManager, SendsTheLaunchMessageOncePerVersion) {
    Tracking tracking;
    // An empty endpoint string is enough here, because the launch message goes through the capture
    // client and not through a parsed endpoint.
    ErrorReportManager("", false, false, "1.4.0 (212)", true);
    EXPECT_EQ(tracking.spy->capturedMessages(), std::vector<std::string>{"Initial launch after install/update"});
    EXPECT_EQ(tracking.defaults->string("48ae42df"), "1.4.0 (212)");
    EXPECT_EQ(ErrorReportManager::lastLaunchPingForVersion().get(), "1.4.0 (212)");

    // The same version again matches the stored value, so the count stays at one.
    ErrorReportManager("", false, false, "1.4.0 (212)", true);
    EXPECT_EQ(tracking.spy->capturedMessages().size(), 1u);

    // A new version differs from the stored one, so a second message is sent and the stored value
    // moves on.
    ErrorReportManager("", false, false, "1.5.0 (220)", true);
    EXPECT_EQ(tracking.spy->capturedMessages().size(), 2u);
    EXPECT_EQ(tracking.defaults->string("48ae42df"), "1.5.0 (220)");
}

TEST(ErrorReportManager, TheEndpointComesFromTheEnvironmentOrTheDefaults) {
    FakeUserDefaults defaults;
    ::unsetenv("NAVOREL_ERROR_REPORTING_DSN");
    // With neither source set, the result is an empty string.
    EXPECT_EQ(ErrorReportManager::configuredDSN(defaults), "");
    defaults.set("ErrorReportingDSN", "https://key@stored.example.com/1");
    EXPECT_EQ(ErrorReportManager::configuredDSN(defaults), "https://key@stored.example.com/1");
    ::setenv("NAVOREL_ERROR_REPORTING_DSN", "https://key@env.example.com/2", 1);
    // With both sources set, the environment variable wins over the stored value.
    EXPECT_EQ(ErrorReportManager::configuredDSN(defaults), "https://key@env.example.com/2");
    ::unsetenv("NAVOREL_ERROR_REPORTING_DSN");
}

TEST(ErrorCaptureClient, TheTestValueRecordsEveryMessageInOrder) {
    // After the reset, the next lookup returns the key's test value, which must carry a spy.
    DependencyValues::reset<ErrorCaptureClientKey>();
    auto client = dependency<ErrorCaptureClientKey>();
    ASSERT_TRUE(client.spy);
    client.capture("first");
    client.capture("second");
    EXPECT_EQ(client.spy->capturedMessages(), (std::vector<std::string>{"first", "second"}));

    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([client] {
            for (int i = 0; i < 100; ++i) client.capture("x");
        });
    // Clearing destroys the jthreads, which joins them, so all 400 captures finish before the
    // count is read.
    threads.clear();
    // Two earlier messages plus 4 threads × 100 captures.
    EXPECT_EQ(client.spy->capturedMessages().size(), 402u);
    DependencyValues::reset<ErrorCaptureClientKey>();
}
