#include "TestMain/SetupFailures.h"

namespace navorel::testing {

namespace {

// The failures recorded in `result` (only the fatal ones: `fatalOnly`), each
// with where it happened; none when there are none.
std::optional<std::string> failuresIn(const ::testing::TestResult& result, bool fatalOnly) {
    std::string text;
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result.GetTestPartResult(i);
        if (fatalOnly ? !part.fatally_failed() : !part.failed()) continue;
        text += std::string(part.file_name() ? part.file_name() : "unknown file") + ":" +
                std::to_string(part.line_number()) + ": " + part.message() + "\n";
    }
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace

void SetupFailures::OnEnvironmentsSetUpEnd(const ::testing::UnitTest& unitTest) {
    // After a fatal failure here GoogleTest runs no test at all.
    environmentFailures_ = failuresIn(unitTest.ad_hoc_test_result(), true);
}

void SetupFailures::OnTestSuiteStart(const ::testing::TestSuite&) {
    suiteLookedAt_ = false;
    suiteFailures_.reset();
}

void SetupFailures::OnTestStart(const ::testing::TestInfo& test) {
    // By the start of its first test a suite's SetUpTestSuite has run, and
    // nothing else has yet recorded a failure on the suite: whatever failure
    // it holds now made GoogleTest skip every one of its tests.
    if (!suiteLookedAt_) {
        suiteLookedAt_ = true;
        if (const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite())
            suiteFailures_ = failuresIn(suite->ad_hoc_test_result(), false);
    }
    if (environmentFailures_) {
        ADD_FAILURE_AT(test.file(), test.line()) << "Not run: the test program's setup (a global environment) failed:\n"
                                                 << *environmentFailures_;
    } else if (suiteFailures_) {
        ADD_FAILURE_AT(test.file(), test.line()) << "Not run: the setup its suite shares (SetUpTestSuite) failed:\n"
                                                 << *suiteFailures_;
    }
}

} // namespace navorel::testing
