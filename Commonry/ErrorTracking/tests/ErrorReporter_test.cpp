/*
 * Checks that ErrorReporter puts caller metadata on the scope and that the context stays until the
 * next report replaces it. The fake service snapshots the contexts with each capture, which makes
 * this visible.
 */
#include "ErrorTracking/ErrorReporter.h"
#include "ErrorTracking/ErrorReportingService.h"

#include "Dependencies/DependencyValues.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {
// A one-case error type. The free functions beside it supply the type name, case name, code and
// description that the first captured ErrorValue must contain.
enum class SampleError { broken };
std::string_view errorTypeName(SampleError) { return "SampleError"; }
std::string_view errorCaseName(SampleError) { return "broken"; }
std::int64_t errorCode(SampleError) { return 0; }
std::string errorDescription(SampleError) { return "Something broke"; }
} // namespace

TEST(ErrorReporter, MetadataStaysOnTheScopeUntilTheNextReportReplacesIt) {
    auto service = std::make_shared<FakeErrorReportingService>();
    DependencyOverride<ErrorReportingServiceKey> override(service);
    ErrorReporter reporter;

    reporter.handle(SampleError::broken, {{"browser", "com.google.chrome"}, {"attempt", 2}});
    reporter.handle(SampleError::broken, nlohmann::json::object());
    // Null metadata is not an object, so the context becomes an empty object.
    reporter.handle(ErrorValue{"Other", "case", 3, "text"}, nullptr);
    service->captureMessage("later");

    const auto captures = service->captures();
    ASSERT_EQ(captures.size(), 4u);
    EXPECT_EQ(captures[0].error, (ErrorValue{"SampleError", "broken", 0, "Something broke"}));
    EXPECT_EQ(captures[0].contexts["Custom Metadata"], (nlohmann::json{{"browser", "com.google.chrome"}, {"attempt", 2}}));
    EXPECT_EQ(captures[1].contexts["Custom Metadata"], nlohmann::json::object());
    EXPECT_EQ(captures[2].contexts["Custom Metadata"], nlohmann::json::object());
    EXPECT_EQ(captures[3].message, "later");
    // captureMessage doesn't touch the scope, so this capture still carries the empty object from
    // the last report.
    EXPECT_EQ(captures[3].contexts["Custom Metadata"], nlohmann::json::object());
}
