#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace navorel::testing {

// GoogleTest skips every test of a suite whose shared setup failed (any
// failure in SetUpTestSuite, a fatal one in a global environment's SetUp),
// and CTest counts a skipped test as neither passed nor failed: a suite
// whose browser or desktop never started would leave the run green. This
// listener, which every test program's main installs, fails each such test
// instead, with what went wrong in the setup. A test that skips itself
// (GTEST_SKIP) stays skipped.
class SetupFailures final : public ::testing::EmptyTestEventListener {
public:
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& unitTest) override;
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override;
    void OnTestStart(const ::testing::TestInfo& test) override;

private:
    std::optional<std::string> environmentFailures_;
    bool suiteLookedAt_ = false;
    std::optional<std::string> suiteFailures_;
};

} // namespace navorel::testing
