#include "BrowserHandling/TaskWait.h"

#include "Dependencies/DependencyValues.h"

#include <gtest/gtest.h>

#include <vector>

using namespace navorel;

namespace {

// A condition is asked before every pause and once after the last; the
// limit counts whole pauses, so fractions of a second summed up neither add
// nor lose one.
TEST(WaitUntil, AsksBeforeEachPauseAndGivesUpAfterTheLimitsPauses) {
    struct Case {
        int holdsAtAsk;  // the ask (from 1) at which the condition holds; 0: never
        double limit, pause;
        bool held;
        std::size_t pauses;
    };
    for (const Case& c : std::vector<Case>{
             {1, 5.0, 0.2, true, 0},
             {4, 5.0, 0.2, true, 3},
             {0, 5.0, 0.2, false, 25},
             {0, 0.3, 0.02, false, 15},
             {16, 0.3, 0.02, true, 15},
             {0, 0.0, 0.2, false, 0},
         }) {
        std::vector<double> pauses;
        DependencyOverride<TaskWaitKey> counting{[&](double seconds) { pauses.push_back(seconds); }};
        int asks = 0;
        const bool held = waitUntil([&] { return ++asks == c.holdsAtAsk; }, c.limit, c.pause);
        SCOPED_TRACE(::testing::Message() << "holds at ask " << c.holdsAtAsk << ", limit " << c.limit);
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(pauses, std::vector<double>(c.pauses, c.pause));
        EXPECT_EQ(asks, static_cast<int>(c.pauses) + 1);
    }
}

} // namespace
