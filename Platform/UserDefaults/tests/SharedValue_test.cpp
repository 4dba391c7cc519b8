/*
 * Checks openShared, which joins callers on one value per key and store. The value is loaded once,
 * either from the store or from the given default, and is saved back to the store after each
 * change. Observers receive the current value and then every change in order, and concurrent
 * changes are not lost. CounterKey shows what a key supplies: a load that may give none and a
 * save. AppStorageKey is checked by the kinds it reads and writes.
 */
#include "UserDefaults/SharedValue.h"

#include <gtest/gtest.h>

#include <thread>

using namespace navorel;

namespace {
struct CounterKey {
    using Value = std::int64_t;
    std::string key;
    std::shared_ptr<UserDefaults> store;
    std::optional<Value> load() const { return store->integer(key); }
    void save(const Value& value) const { store->set(key, value); }
};
} // namespace

TEST(SharedValue, LoadsOnceFromTheStoreOrTheDefault) {
    auto store = std::make_shared<FakeUserDefaults>();
    store->set("stored", 7);
    // A missing key yields the default passed to openShared.
    EXPECT_EQ(openShared(CounterKey{"stored", store}, 0).get(), 7);
    EXPECT_EQ(openShared(CounterKey{"missing", store}, 3).get(), 3);
    // Nothing is written until a change.
    EXPECT_FALSE(store->object("missing"));

    // Once held in memory, writes that bypass the shared value are not seen.
    store->set("stored", 8);
    // Once the value is held in memory, a write that goes straight to the store is not seen: this
    // still reads 7, not 8.
    EXPECT_EQ(openShared(CounterKey{"stored", store}, 0).get(), 7);
}

TEST(SharedValue, OneValuePerKeyAndStoreSavedAfterEveryChange) {
    auto store = std::make_shared<FakeUserDefaults>();
    auto other = std::make_shared<FakeUserDefaults>();
    auto a = openShared(CounterKey{"n", store}, 0);
    // A second open with the same key and store shares the first value, so its default of 100 is
    // ignored. The same key in another store is a separate value.
    auto b = openShared(CounterKey{"n", store}, 100);
    auto elsewhere = openShared(CounterKey{"n", other}, 0);
    a.set(5);
    EXPECT_EQ(b.get(), 5);
    EXPECT_EQ(elsewhere.get(), 0);
    EXPECT_EQ(store->integer("n"), 5);
    // withLock hands the value to the function under the lock, and its result becomes the answer.
    // Here ++ raises 5 to 6, which is returned and saved.
    const auto answer = b.withLock([](std::int64_t& value) { return ++value; });
    EXPECT_EQ(answer, 6);
    EXPECT_EQ(a.get(), 6);
    EXPECT_EQ(store->integer("n"), 6);
    EXPECT_FALSE(other->object("n"));
}

TEST(SharedValue, ObserversSeeTheCurrentValueThenEveryChangeInOrder) {
    auto store = std::make_shared<FakeUserDefaults>();
    auto value = openShared(CounterKey{"observed", store}, 1);
    std::vector<std::int64_t> seen;
    auto subscription = value.observe([&](const std::int64_t& v) {
        seen.push_back(v);
        // An observer may change the value itself; the change is delivered after this one.
        if (v == 2) value.set(3);
    });
    value.set(2);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
    subscription.cancel();
    value.set(4);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(SharedValue, ConcurrentChangesAreNeverLost) {
    auto store = std::make_shared<FakeUserDefaults>();
    auto value = openShared(CounterKey{"concurrent", store}, 0);
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([value]() mutable {
            // 8 threads each add 1 500 times under withLock, so the total must be exactly 4000 in
            // memory and in the store.
            for (int i = 0; i < 500; ++i) value.withLock([](std::int64_t& v) { ++v; });
        });
    threads.clear();
    EXPECT_EQ(value.get(), 4000);
    EXPECT_EQ(store->integer("concurrent"), 4000);
}

TEST(AppStorageKey, AStoredValueOfAnotherKindReadsAsTheDefault) {
    auto store = std::make_shared<FakeUserDefaults>();
    store->set("48ae42df", 12);
    // The store holds the integer 12 under this key, so the text read finds another kind and gives
    // the default "".
    auto text = openShared(AppStorageKey<std::string>{"48ae42df", store}, "");
    EXPECT_EQ(text.get(), "");
    text.set("1.0.0 (1)");
    EXPECT_EQ(store->string("48ae42df"), "1.0.0 (1)");

    const auto when = DefaultsDate(std::chrono::seconds(1'700'000'000));
    openShared(AppStorageKey<DefaultsDate>{"when", store}, DefaultsDate{}).set(when);
    EXPECT_EQ(store->date("when"), when);
    // "when" now holds a tagged date object, not a Boolean, so the read gives the default true.
    EXPECT_EQ(openShared(AppStorageKey<bool>{"when", store}, true).get(), true);
}
