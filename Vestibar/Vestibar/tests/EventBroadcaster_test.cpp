/*
 * Tests EventBroadcaster and EventStream on a queue executor. Each stream from the broadcaster
 * buffers values until it is listened to, keeping only the newest 32. Handlers run on the
 * executor, and listeners that stop or streams that are dropped are removed by a later executor
 * task. EventStream::make yields a stream and a continuation: the receiver waits for the next
 * element, and finish ends the stream after whatever was buffered. VestibarEvent equality is
 * checked by case and payload.
 */
#include "Vestibar/EventBroadcaster.h"
#include "Vestibar/VestibarEvent.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace navorel;

namespace {

class EventBroadcasterTest : public ::testing::Test {
protected:
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    EventBroadcaster<int> broadcaster{main};

    struct Listener {
        std::vector<int> received;
        EventListening listening;
    };
    std::unique_ptr<Listener> listen(EventStream<int> stream) {
        // The listener lives on the heap, so the raw pointer captured by the handler stays valid
        // when the unique_ptr is moved out.
        auto listener = std::make_unique<Listener>();
        listener->listening = std::move(stream).listen(main, [l = listener.get()](const int& value) {
            l->received.push_back(value);
            return true;
        });
        return listener;
    }
    void broadcastRange(int from, int to) {
        for (int i = from; i <= to; ++i) broadcaster.broadcast(i);
    }
};

std::vector<int> range(int from, int to) {
    std::vector<int> values;
    for (int i = from; i <= to; ++i) values.push_back(i);
    return values;
}

} // namespace

TEST_F(EventBroadcasterTest, ABroadcastWithoutListenersDoesNothing) {
    broadcaster.broadcast(1);
    EXPECT_EQ(broadcaster.listenerCount(), 0u);
    EXPECT_EQ(main->drain(), 0u);
}

TEST_F(EventBroadcasterTest, AListenerThatTakesNothingKeepsTheNewest32InOrder) {
    auto stream = broadcaster.stream();
    // Forty values are broadcast before anyone listens, so the buffer drops the oldest eight and
    // keeps 9 through 40.
    broadcastRange(1, 40);
    auto listener = listen(std::move(stream));
    main->drain();
    EXPECT_EQ(listener->received, range(9, 40));
}

TEST_F(EventBroadcasterTest, LateListenersGetOnlyWhatIsBroadcastAfterThey) {
    auto early = listen(broadcaster.stream());
    broadcastRange(1, 3);
    main->drain();
    auto late = listen(broadcaster.stream());
    broadcastRange(4, 5);
    main->drain();
    EXPECT_EQ(early->received, range(1, 5));
    EXPECT_EQ(late->received, range(4, 5));
}

TEST_F(EventBroadcasterTest, AStoppedListenerIsRemovedAndTheOtherKeepsReceiving) {
    auto staying = listen(broadcaster.stream());
    auto leaving = listen(broadcaster.stream());
    broadcaster.broadcast(1);
    main->drain();
    leaving->listening.cancel();
    EXPECT_EQ(broadcaster.listenerCount(), 2u); // removal is a task of the main executor
    broadcaster.broadcast(2);
    main->drain();
    EXPECT_EQ(broadcaster.listenerCount(), 1u);
    broadcaster.broadcast(3);
    main->drain();
    EXPECT_EQ(staying->received, range(1, 3));
    EXPECT_EQ(leaving->received, range(1, 1));

    {
        // A stream dropped without ever listening is removed too, so the count stays at 1 after
        // draining.
        auto dropped = broadcaster.stream();
    }
    main->drain();
    EXPECT_EQ(broadcaster.listenerCount(), 1u);
}

TEST(EventStream, AWaitingReceiverGetsTheNextElementAndTheEndAfterWhatWasBuffered) {
    auto main = std::make_shared<QueueExecutor>();
    auto [stream, continuation] = EventStream<int>::make();
    std::vector<std::optional<int>> taken;
    stream.next(main, [&](std::optional<int> value) { taken.push_back(value); });
    continuation.yield(7);
    continuation.yield(8);
    // A value yielded after finish is discarded: the receivers get 7, 8 and then the end as
    // nullopt, never 9.
    continuation.finish();
    continuation.yield(9);
    main->drain();
    stream.next(main, [&](std::optional<int> value) { taken.push_back(value); });
    main->drain();
    stream.next(main, [&](std::optional<int> value) { taken.push_back(value); });
    main->drain();
    EXPECT_EQ(taken, (std::vector<std::optional<int>>{7, 8, std::nullopt}));
}

TEST(VestibarEvent, ComparesCasesAndPayloads) {
    EXPECT_NE(VestibarEvent::updateAttentionReceived({"a"}), VestibarEvent::updateAttentionReceived({"b"}));
    EXPECT_EQ(VestibarEvent::updateSessionFinished(), VestibarEvent::updateSessionFinished());
    EXPECT_NE(VestibarEvent::changelogBecameAvailable({"1", "t", "x"}), VestibarEvent::changelogBecameAvailable({"1", "u", "x"}));
    EXPECT_EQ(VestibarPackage::productName, "Vestibar");
}
