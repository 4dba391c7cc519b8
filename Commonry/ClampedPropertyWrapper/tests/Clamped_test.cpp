/*
 * Checks Clamped over its range forms for doubles and 64-bit integers, table-driven: each case
 * builds a fresh wrapper, confirms the initial value is stored unclamped, then assigns a series of
 * values and compares what is read back. Further tests cover modify writing back through the
 * clamp, also for strings, and the precondition failures that abort the program.
 */
#include "ClampedPropertyWrapper/Clamped.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace navorel;

namespace {

// One table row: form labels the failure message, make builds the wrapper anew for each run, and
// initial is the value expected before any write.
template <class T>
struct Case {
    std::string form;
    std::function<Clamped<T>()> make;
    T initial;
    std::vector<std::pair<T, T>> writes; // written, then read back
};

template <class T>
void check(const std::vector<Case<T>>& cases) {
    for (const auto& c : cases) {
        auto wrapper = c.make();
        EXPECT_EQ(wrapper.wrappedValue(), c.initial) << c.form << ": the initial value is never clamped";
        for (const auto& [written, read] : c.writes) {
            wrapper = written;
            EXPECT_EQ(wrapper.wrappedValue(), read) << c.form << " after writing " << written;
        }
    }
}

constexpr double inf = std::numeric_limits<double>::infinity();
// The largest double below 1, that is 1 - 2^-53, which is what nextafter(1, -infinity) yields, so
// it is where "..< 1" and "below 1" end.
constexpr double justBelowOne = 1.0 - std::numeric_limits<double>::epsilon() / 2;

} // namespace

TEST(Clamped, FloatingPointFormsClampEveryWriteButNotTheInitialValue) {
    // In the half-open row a write of 10 reads back 10, since that form keeps the upper bound
    // allowed; "above 0" clamps 0 up to the smallest positive double.
    check<double>({
        {"timeout 1.0 ... 25.0", [] { return Clamped<double>(1.0, ClosedRange{1.0, 25.0}); }, 1.0,
         {{0, 1.0}, {30, 25.0}, {10, 10.0}, {25.0, 25.0}}},
        {"0 ..< 10", [] { return Clamped<double>(50, HalfOpenRange{0.0, 10.0}); }, 50, {{10, 10}, {11, 10}, {-1, 0}}},
        {"above 0 below 1", [] { return Clamped<double>(7, AboveAndBelow{0.0, 1.0}); }, 7,
         {{0.0, std::numeric_limits<double>::denorm_min()}, {1.0, justBelowOne}, {0.5, 0.5}}},
        {"0.5 ...", [] { return Clamped<double>(-5, PartialRangeFrom{0.5}); }, -5, {{-1, 0.5}, {1e300, 1e300}, {inf, inf}}},
        {"..< 1", [] { return Clamped<double>(3, PartialRangeUpTo{1.0}); }, 3,
         {{1.0, justBelowOne}, {5, justBelowOne}, {-inf, -inf}}},
        {"... 1", [] { return Clamped<double>(3, PartialRangeThrough{1.0}); }, 3, {{1.0, 1.0}, {2, 1.0}, {-7, -7}}},
    });
}

TEST(Clamped, IntegerFormsEndOneStepInsideOpenBounds) {
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    // "above 0 below 10" clamps into 1 ... 9 and "..< 0" ends at -1, while the half-open 0 ..< 10
    // still reads back 10 because it takes the constructor for any ordered type.
    check<std::int64_t>({
        {"0 ..< 10", [] { return Clamped<std::int64_t>(5, HalfOpenRange<std::int64_t>{0, 10}); }, 5, {{10, 10}, {11, 10}, {-1, 0}}},
        {"above 0 below 10", [] { return Clamped<std::int64_t>(0, AboveAndBelow<std::int64_t>{0, 10}); }, 0,
         {{0, 1}, {10, 9}, {5, 5}}},
        {"3 ...", [] { return Clamped<std::int64_t>(-3, PartialRangeFrom<std::int64_t>{3}); }, -3, {{min, 3}, {max, max}}},
        {"..< 0", [] { return Clamped<std::int64_t>(4, PartialRangeUpTo<std::int64_t>{0}); }, 4, {{0, -1}, {min, min}}},
        {"... 0", [] { return Clamped<std::int64_t>(4, PartialRangeThrough<std::int64_t>{0}); }, 4, {{5, 0}, {0, 0}}},
    });
}

TEST(Clamped, InPlaceChangesAreWrittenBackThroughTheClamp) {
    Clamped<int> count(8, ClosedRange{0, 10});
    // 8 + 5 gives 13, which is written back as 10.
    count.modify([](int& value) { value += 5; });
    EXPECT_EQ(count, 10);
    Clamped<std::string> word("m", ClosedRange<std::string>{"b", "y"});
    // Strings order lexicographically, so "a" lies below "b" and comes back as "b".
    word.modify([](std::string& value) { value = "a"; });
    EXPECT_EQ(word.wrappedValue(), "b");
}

TEST(ClampedDeathTest, RangesThatCannotHoldTheirValuesStopTheProgram) {
    // Each expected text is part of the message clampedPrecondition prints before aborting: 0.5
    // lies below 1.0, no integer lies strictly between 0 and 1, and 3 ..< 3 holds nothing.
    EXPECT_DEATH(Clamped<double>(0.5, ClosedRange{1.0, 25.0}), "outside the range");
    EXPECT_DEATH(Clamped<int>(0, AboveAndBelow{0, 1}), "nothing lies between");
    EXPECT_DEATH(Clamped<int>(0, HalfOpenRange{3, 3}), "empty");
}
