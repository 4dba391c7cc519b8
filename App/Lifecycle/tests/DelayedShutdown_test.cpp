/*
 * Tests the delayed shutdown on a virtual-time QueueExecutor: a Timeline wires the hooks to a
 * hidden flag, records termination times on the executor's clock along with logged lines, and
 * moves time with at(). Each test drives actions, holds, deactivation and visibility, then checks
 * the termination times against the 120.1-second standard delay; two tests reach the process
 * dependencies from other threads.
 */
#include "Lifecycle/DelayedShutdown.h"

#include "Concurrency/MainExecutor.h"
#include "Concurrency/QueueExecutor.h"
#include "Dependencies/DependencyValues.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace navorel;

namespace {

// A hidden or visible application on virtual time, recording when it quit and
// what it logged.
struct Timeline {
    // Posted countdowns fire only when the test advances this executor's clock.
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    bool hidden = true;
    std::vector<double> terminations;
    std::vector<std::string> lines;
    std::shared_ptr<DelayedShutdown> shutdown;

    Timeline() {
        shutdown = DelayedShutdown::make({
            .isAppHidden = [this] { return hidden; },
            .terminateApplication = [this] { terminations.push_back(main->now()); },
            .mainExecutor = main,
            .log = [this](std::string_view line, std::source_location) { lines.emplace_back(line); },
        });
    }
    // Takes an absolute time and advances by the difference: at 60, at(180) advances 120.
    void at(double time) { main->advance(time - main->now()); }
    void action() { shutdown->activate({}); }
};

} // namespace

// An action at 0 arms until 120.1 and one at 60 re-arms until 180.1, so nothing happens by 180 and
// one quit is recorded at 180.1; later time adds none because the request was cleared.
TEST(DelayedShutdownTimeline, EachActionRearmsTheFullDelayFromItsStart) {
    Timeline t;
    t.action();
    t.at(60);
    t.action();
    t.at(180.0);
    EXPECT_TRUE(t.terminations.empty());
    t.at(180.2);
    ASSERT_EQ(t.terminations.size(), 1u);
    EXPECT_NEAR(t.terminations[0], 180.1, 1e-9);
    EXPECT_FALSE(t.shutdown->isActivationRequested());
    t.at(1000);
    EXPECT_EQ(t.terminations.size(), 1u);
}

TEST(DelayedShutdownTimeline, AVisibleApplicationArmsNothing) {
    Timeline t;
    t.hidden = false;
    t.action();
    t.at(500);
    EXPECT_TRUE(t.terminations.empty());
    EXPECT_FALSE(t.shutdown->isActivationRequested());
    EXPECT_EQ(t.lines, std::vector<std::string>{"Not started by service/action, no shutdown scheduling"});
}

// Deactivating at 30 cancels, the visible action at 40 arms nothing, and the hidden action at 400
// quits at 400 + 120.1 = 520.1.
TEST(DelayedShutdownTimeline, AWindowBecomingVisibleCancelsUntilTheApplicationIsHiddenAgain) {
    Timeline t;
    t.action();
    t.at(30);
    t.hidden = false;
    t.shutdown->deactivate();
    t.at(40);
    t.action();
    t.at(400);
    EXPECT_TRUE(t.terminations.empty());

    t.hidden = true;
    t.action();
    t.at(400 + 120.1);
    ASSERT_EQ(t.terminations.size(), 1u);
    EXPECT_NEAR(t.terminations[0], 520.1, 1e-9);
}

// Without deactivate the countdown runs out at 120.1, and timerDidFire finds the window visible,
// clears the request and logs instead of quitting.
TEST(DelayedShutdownTimeline, AWindowShownWithoutDeactivatingIsNoticedWhenTheCountdownEnds) {
    Timeline t;
    t.action();
    t.at(10);
    t.hidden = false;
    t.at(200);
    EXPECT_TRUE(t.terminations.empty());
    EXPECT_FALSE(t.shutdown->isActivationRequested());
    EXPECT_EQ(t.lines.back(), "Skipped automatic shutdown because app UI became visible");
}

TEST(DelayedShutdownTimeline, HoldsKeepTheApplicationAliveAndTheLastReleaseRearmsTheFullDelay) {
    struct Case {
        const char* label;
        std::vector<std::pair<double, std::string>> steps;
        std::vector<double> expectedTerminations;
    };
    // Traces: a hold at 50 cancels and a release at 300 re-arms, giving 300 + 120.1 = 420.1; with
    // two holds the first release leaves one, so the release at 200 gives 320.1; an action under a
    // hold only records the request; a lone release is ignored and the countdown from 0 ends at
    // 120.1; deactivate clears the request, so the release arms nothing.
    const std::vector<Case> cases{
        {"a hold during the countdown", {{0, "action"}, {50, "hold"}, {300, "release"}}, {420.1}},
        {"two holds need two releases", {{0, "action"}, {10, "hold"}, {20, "hold"}, {100, "release"}, {200, "release"}}, {320.1}},
        {"an action under a hold waits for the release", {{0, "hold"}, {10, "action"}, {300, "release"}}, {420.1}},
        {"a release without a hold changes nothing", {{0, "action"}, {60, "release"}}, {120.1}},
        {"a visible update check arms nothing", {{0, "show"}, {0, "deactivate"}, {0, "hold"}, {30, "release"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Timeline t;
        for (const auto& [time, step] : c.steps) {
            t.at(time);
            if (step == "action") t.action();
            else if (step == "hold") t.shutdown->beginHold();
            else if (step == "release") t.shutdown->endHold();
            else if (step == "deactivate") t.shutdown->deactivate();
            else if (step == "show") t.hidden = false;
        }
        // 2000 is past every expected termination.
        t.at(2000);
        ASSERT_EQ(t.terminations.size(), c.expectedTerminations.size());
        for (std::size_t i = 0; i < c.expectedTerminations.size(); ++i) {
            EXPECT_NEAR(t.terminations[i], c.expectedTerminations[i], 1e-9);
        }
    }
}

// The second activation replaces the first's completion, and its trace shows it ran before
// termination.
TEST(DelayedShutdownTimeline, OnlyTheLatestCompletionRunsJustBeforeTermination) {
    Timeline t;
    std::vector<std::string> trace;
    t.shutdown->activate([&] { trace.push_back("first"); });
    t.shutdown->activate([&] { trace.push_back("second terminated=" + std::to_string(t.terminations.size())); });
    t.at(200);
    EXPECT_EQ(trace, std::vector<std::string>{"second terminated=0"});
    EXPECT_EQ(t.terminations.size(), 1u);
}

TEST(DelayedShutdownTimeline, ActionsArmTheProcessShutdownFromAnyThread) {
    auto main = std::make_shared<QueueExecutor>();
    DependencyOverride<MainExecutorKey> mainOverride(main);
    int terminations = 0;
    DependencyOverride<DelayedShutdownKey> shutdownOverride(DelayedShutdown::make(
        {.isAppHidden = [] { return true; }, .terminateApplication = [&] { ++terminations; }, .mainExecutor = main},
        0.5));
    // The worker blocks in postAndWait until this thread drains the main queue; draining repeats
    // until activate has scheduled, and advancing 0.5 then fires the countdown.
    std::thread worker(activateDelayedShutdownForAction);
    while (dependency<DelayedShutdownKey>()->hasPendingJob() == false) main->drain();
    worker.join();
    main->advance(0.5);
    EXPECT_EQ(terminations, 1);
}

// Requests hold the application from the first connection's opening to the
// last one's closing, as the action server reports them from its threads.
TEST(DelayedShutdownTimeline, ServedRequestsKeepTheApplicationUntilTheLastEndsAndTheCountStartsThen) {
    Timeline t;
    DependencyOverride<MainExecutorKey> mainOverride(t.main);
    DependencyOverride<DelayedShutdownKey> shutdownOverride(t.shutdown);
    // Each change is posted from a fresh thread that is joined; the posted hold or release runs on
    // the next t.at.
    const auto serving = [](bool now) { std::thread(holdDelayedShutdownWhileServing, now).join(); };
    t.action();
    t.at(100);
    serving(true);
    t.at(110);
    t.action();
    t.at(400);
    EXPECT_TRUE(t.terminations.empty()) << "quit while a request was served";
    serving(false);
    // The release posted at 400 runs at the start of this advance, so the countdown starts at 400
    // and 520 is still short of 520.1.
    t.at(400 + 120);
    EXPECT_TRUE(t.terminations.empty());
    t.at(400 + 120.2);
    ASSERT_EQ(t.terminations.size(), 1u);
    EXPECT_NEAR(t.terminations[0], 520.1, 1e-9);
}
