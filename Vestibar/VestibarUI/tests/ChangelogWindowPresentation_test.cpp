/*
 * Drives ChangelogWindowPresentation with an acknowledgement operation that never finishes by
 * itself. The fixture counts the operations started and the dismissals made. An observer
 * registered in SetUp snapshots both flags on every notification, so tests can check the exact
 * order of state changes.
 */
#include "VestibarUI/ChangelogWindowPresentation.h"

#include "support/HeldChangelogStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace navorel;

namespace {

struct Flags {
    bool acknowledging;
    bool failed;
    bool operator==(const Flags&) const = default;
};

class ChangelogWindowPresentationTest : public ::testing::Test {
protected:
    // Completions are parked here rather than called, so each test decides when and how an
    // acknowledgement answers.
    std::vector<ChangelogWindowPresentation::Completion> pending;
    int operations = 0;
    int dismissals = 0;
    std::vector<Flags> seen;
    std::shared_ptr<ChangelogWindowPresentation> presentation = std::make_shared<ChangelogWindowPresentation>(
        [this](ChangelogWindowPresentation::Completion done) {
            ++operations;
            pending.push_back(std::move(done));
        },
        [this] { ++dismissals; });

    void SetUp() override {
        presentation->addObserver([this] {
            seen.push_back({presentation->isAcknowledging(), presentation->acknowledgementFailed()});
        });
    }
    Flags flags() const { return {presentation->isAcknowledging(), presentation->acknowledgementFailed()}; }
    // Completes the oldest queued acknowledgement first; a completion must be pending, since
    // front() on an empty vector is undefined behaviour.
    void answer(std::expected<void, std::error_code> result) {
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(result);
    }
};

using navorel::testing::diskFull;

} // namespace

TEST_F(ChangelogWindowPresentationTest, SuccessDismissesAndLeavesBothFlagsDown) {
    presentation->acknowledge();
    EXPECT_EQ(flags(), (Flags{true, false}));
    presentation->acknowledge(); // a second press while one runs
    // The repeated press starts no second operation and sends no notification, as the two-entry
    // seen list below confirms.
    EXPECT_EQ(operations, 1);
    EXPECT_EQ(dismissals, 0);
    answer({});
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(flags(), (Flags{false, false}));
    EXPECT_EQ(seen, (std::vector<Flags>{{true, false}, {false, false}}));
}

TEST_F(ChangelogWindowPresentationTest, FailureStaysUntilTheNextPressClearsIt) {
    presentation->acknowledge();
    answer(std::unexpected(diskFull));
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(flags(), (Flags{false, true}));

    presentation->acknowledge();
    EXPECT_EQ(flags(), (Flags{true, false}));
    answer({});
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(operations, 2);
    // Flags change one at a time, each with its own notification. A failure raises failed before
    // dropping acknowledging. The next press raises acknowledging before clearing failed, so both
    // flags briefly read true.
    EXPECT_EQ(seen, (std::vector<Flags>{{true, false}, {true, true}, {false, true}, {true, true}, {true, false},
                                        {false, false}}));
}

TEST_F(ChangelogWindowPresentationTest, AnAnswerAfterThePresentationIsGoneIsDropped) {
    presentation->acknowledge();
    auto done = std::move(pending.front());
    // Resetting the fixture's only pointer while a completion is held checks that the completion
    // keeps no presentation alive and skips dismissal once it is gone.
    presentation.reset();
    done({});
    EXPECT_EQ(dismissals, 0);
}
