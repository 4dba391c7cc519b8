/*
 * Tests CommandCoordinator, which runs commands one at a time on a queue executor, strictly in
 * enqueue order, even when enqueued from another thread. A cancellation token does not skip a
 * command: the command still runs in its turn and sees the stop. singleFlight lets a caller join a
 * running flight with the same key, while flights under other keys queue like ordinary commands.
 * The fixture logs starts and ends in trace and holds suspended completions until release is
 * called.
 */
#include "Vestibar/CommandCoordinator.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace navorel;

namespace {

class CommandCoordinatorTest : public ::testing::Test {
protected:
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    CommandCoordinator coordinator{main};
    std::string trace;
    std::vector<std::function<void()>> held; // operations that have not answered yet

    // A command that logs its start and answers only when the test releases it.
    CommandCoordinator::Operation<void> suspending(std::string name) {
        // A suspending command writes "name(" when it starts and ")name" only when its held
        // completion is released.
        return [this, name](std::stop_token, std::function<void()> done) {
            trace += name + "(";
            held.push_back([this, name, done] {
                trace += ")" + name;
                done();
            });
        };
    }
    CommandCoordinator::Operation<void> immediate(std::string name) {
        return [this, name](std::stop_token, std::function<void()> done) {
            trace += name;
            done();
        };
    }
    // Releasing runs the held completion and then drains, so the coordinator can start whatever is
    // queued next.
    void release(std::size_t index) {
        held.at(index)();
        main->drain();
    }
};

} // namespace

TEST_F(CommandCoordinatorTest, TheFirstCommandRunsAtOnceAndAnswersItsResult) {
    std::optional<int> answer;
    coordinator.enqueue<int>([](std::stop_token, std::function<void(int)> done) { done(42); }, [&](int value) { answer = value; });
    main->drain();
    EXPECT_EQ(answer, 42);
}

TEST_F(CommandCoordinatorTest, CommandsRunOneAfterAnotherInCallOrder) {
    int finished = 0;
    coordinator.enqueue<void>(suspending("A"), [&] { ++finished; });
    coordinator.enqueue<void>(suspending("B"), [&] { ++finished; });
    // Enqueued from another thread after A and B, C still runs last.
    std::thread([&] { coordinator.enqueue<void>(immediate("C"), [&] { ++finished; }); }).join();
    main->drain();
    EXPECT_EQ(trace, "A(");
    release(0);
    // Only A has finished. B has started and is now held at index 1.
    EXPECT_EQ(trace, "A()AB(");
    EXPECT_EQ(finished, 1);
    release(1);
    EXPECT_EQ(trace, "A()AB()BC");
    EXPECT_EQ(finished, 3);
}

TEST_F(CommandCoordinatorTest, ACancelledCallerStillRunsInItsTurnAndSeesTheCancellation) {
    // The long command keeps W, X and N queued while W's token is cancelled.
    coordinator.enqueue<void>(suspending("long"), {});
    std::stop_source waiting;
    std::stop_source alreadyCancelled;
    alreadyCancelled.request_stop();
    std::vector<std::string> answers;
    auto cancellable = [&](std::string name) {
        return [this, name](std::stop_token stop, std::function<void(std::string)> done) {
            trace += name;
            done(stop.stop_requested() ? name + " cancelled" : name + " ran");
        };
    };
    coordinator.enqueue<std::string>(cancellable("W"), [&](std::string a) { answers.push_back(a); }, waiting.get_token());
    coordinator.enqueue<std::string>(cancellable("X"), [&](std::string a) { answers.push_back(a); }, alreadyCancelled.get_token());
    coordinator.enqueue<void>(immediate("N"), {});
    main->drain();
    waiting.request_stop();
    main->drain();
    EXPECT_EQ(trace, "long(");
    release(0);
    // W and X were both cancelled, yet both ran in their turn and saw the stop, and N followed
    // them.
    EXPECT_EQ(trace, "long()longWXN");
    EXPECT_EQ(answers, (std::vector<std::string>{"W cancelled", "X cancelled"}));
}

TEST_F(CommandCoordinatorTest, SingleFlightJoinsARunningFlightAndStartsAfreshOnceItEnded) {
    int firstDone = 0;
    int joinerDone = 0;
    coordinator.singleFlight("check", [this](std::function<void()> done) { suspending("F1")({}, std::move(done)); },
                             [&] { ++firstDone; });
    // The joiner's operation never runs ("dropped" never appears in the trace); its completion
    // fires when F1 answers.
    coordinator.singleFlight("check", [this](std::function<void()> done) { immediate("dropped")({}, std::move(done)); },
                             [&] { ++joinerDone; });
    main->drain();
    EXPECT_EQ(trace, "F1(");
    release(0);
    EXPECT_EQ(trace, "F1()F1");
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(joinerDone, 1);

    int againDone = 0;
    // The first flight has ended, so the same key now starts a fresh flight.
    coordinator.singleFlight("check", [this](std::function<void()> done) { immediate("F2")({}, std::move(done)); },
                             [&] { ++againDone; });
    main->drain();
    EXPECT_EQ(trace, "F1()F1F2");
    EXPECT_EQ(againDone, 1);
}

TEST_F(CommandCoordinatorTest, FlightsUnderDifferentKeysStillQueueBehindEachOther) {
    coordinator.singleFlight("a", [this](std::function<void()> done) { suspending("a")({}, std::move(done)); }, {});
    coordinator.singleFlight("b", [this](std::function<void()> done) { immediate("b")({}, std::move(done)); }, {});
    main->drain();
    EXPECT_EQ(trace, "a(");
    release(0);
    EXPECT_EQ(trace, "a()ab");
}

// The trace shows the command before the flight, although singleFlight was called first.
TEST_F(CommandCoordinatorTest, ACommandQueuedRightAfterAFlightStartsGoesAheadOfIt) {
    coordinator.singleFlight("f", [this](std::function<void()> done) { immediate("flight")({}, std::move(done)); }, {});
    coordinator.enqueue<void>(immediate("command,"), {});
    main->drain();
    EXPECT_EQ(trace, "command,flight");
}
