/*
 * Tests the manager's static logging against a fake report log. Lines are dropped until a created
 * manager sets the log up, the caller's source location is captured, an error line carries a
 * description only when one is given, and a failed set-up keeps the log closed. Separate tests
 * check the live log's bound and its use from several threads.
 */
#include "Diagnosing/DiagnosticsManager.h"

#include "Dependencies/DependencyValues.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace navorel;

namespace navorel::probe {
// The logged error is expected to take the type name "probe::ProbeError" and this text as its
// description.
enum class ProbeError { taskFailed };
std::string localizedDescription(ProbeError) { return "The task could not be created."; }
} // namespace navorel::probe

namespace {

class DiagnosticsLogTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeDiagnosticsReportLog> reportLog = std::make_shared<FakeDiagnosticsReportLog>();
    // Points the log state at the fake for the life of each test.
    DependencyOverride<DiagnosticsLogStateKey> state{std::make_shared<DiagnosticsLogState>(reportLog)};

    // Creating a manager makes it the shared one, so it is cleared for the next test.
    ~DiagnosticsLogTest() override { DiagnosticsManager::setShared(nullptr); }

    static std::shared_ptr<DiagnosticsManager> makeManager() {
        return DiagnosticsManager::create({}, {}, std::nullopt, nullptr, "support@example.com");
    }
};

} // namespace

TEST_F(DiagnosticsLogTest, LinesAreDroppedUntilAManagerHasSetTheLogUp) {
    DiagnosticsManager::log("too early");
    DiagnosticsManager::log(DiagnosticError{"Probe", "too early"});
    // Logging before any manager exists leaves the logger not ready and the fake empty.
    EXPECT_FALSE(DiagnosticsManager::isLoggerReady());
    EXPECT_TRUE(reportLog->lines().empty());

    auto manager = makeManager();
    EXPECT_TRUE(DiagnosticsManager::isLoggerReady());
    // Creating the manager sets the log up exactly once.
    EXPECT_EQ(reportLog->setUpCount(), 1);

    // The expected line is the one right below, where log is called, so the location must come
    // from the call site.
    const auto expectedLine = std::source_location::current().line() + 1;
    DiagnosticsManager::log("Opened tab");
    const auto lines = reportLog->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, DiagnosticsLogLine::Kind::message);
    EXPECT_EQ(lines[0].message, "Opened tab");
    EXPECT_TRUE(std::string_view(lines[0].location.file).ends_with("DiagnosticsManager_test.cpp"));
    EXPECT_NE(lines[0].location.function.find("LinesAreDroppedUntilAManagerHasSetTheLogUp"), std::string::npos);
    EXPECT_EQ(lines[0].location.line, expectedLine);
}

TEST_F(DiagnosticsLogTest, ErrorLinesCarryTheDescriptionOnlyWhenGiven) {
    auto manager = makeManager();
    // The same error is logged with and without a description; both lines carry the identical
    // error.
    DiagnosticsManager::log(probe::ProbeError::taskFailed, "🔴 Couldn't initialize task:");
    DiagnosticsManager::log(probe::ProbeError::taskFailed);

    const auto lines = reportLog->lines();
    ASSERT_EQ(lines.size(), 2u);
    const DiagnosticError expected{"probe::ProbeError", "The task could not be created."};
    for (const auto& line : lines) {
        EXPECT_EQ(line.kind, DiagnosticsLogLine::Kind::error);
        EXPECT_EQ(line.error, expected);
    }
    EXPECT_EQ(lines[0].description, "🔴 Couldn't initialize task:");
    EXPECT_EQ(lines[1].description, std::nullopt);
}

TEST_F(DiagnosticsLogTest, AFailedSetUpKeepsTheLogClosed) {
    // The fake's setUp fails, so the manager must keep logging off.
    reportLog->failSetUpWith({"ReportLogError", "disk full"});
    auto manager = makeManager();
    EXPECT_FALSE(DiagnosticsManager::isLoggerReady());
    DiagnosticsManager::log("after the failure");
    EXPECT_TRUE(reportLog->lines().empty());
}

TEST(LiveDiagnosticsReportLog, KeepsTheNewestLinesFromAnyThreadOnceSetUp) {
    LiveDiagnosticsReportLog log(250);
    // Appended before setUp, so it is dropped.
    log.appendMessage("before set-up", {});
    ASSERT_TRUE(log.setUp());
    EXPECT_TRUE(log.lines().empty());

    std::vector<std::jthread> writers;
    // Four threads append 100 lines each, 400 in all, against a capacity of 250.
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&log, w] {
            for (int i = 0; i < 100; ++i) log.appendMessage(std::to_string(w) + ":" + std::to_string(i), {});
        });
    }
    // Clearing joins every jthread, so all 400 appends finish before the error, which must end up
    // as the newest line.
    writers.clear();
    log.appendError({"Probe", "last"}, std::nullopt, {"file.cpp", "f()", 7});

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 250u);
    EXPECT_EQ(lines.back().kind, DiagnosticsLogLine::Kind::error);
    EXPECT_EQ(lines.back().location, (DiagnosticsSourceLocation{"file.cpp", "f()", 7}));
}
