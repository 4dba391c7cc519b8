/*
 * Checks the registry in a test process. The first lookup makes the key's test value and later
 * lookups share it. An override shows its value only while it lives, then the same instance comes
 * back, and one value may look up another while it is being made.
 */
#include "Dependencies/DependencyValues.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
struct GreetingKey {
    using Value = std::shared_ptr<std::string>;
    static Value liveValue() { return std::make_shared<std::string>("live"); }
    static Value testValue() { return std::make_shared<std::string>("test"); }
};
} // namespace

TEST(DependencyValues, TestProcessesGetTheTestValueOnceAndOverridesRestore) {
    ASSERT_EQ(navorel::DependencyValues::context(), navorel::DependencyContext::test);
    auto first = navorel::dependency<GreetingKey>();
    EXPECT_EQ(*first, "test");
    EXPECT_EQ(first, navorel::dependency<GreetingKey>()) << "created lazily, then shared";
    {
        navorel::DependencyOverride<GreetingKey> scoped(std::make_shared<std::string>("scoped"));
        EXPECT_EQ(*navorel::dependency<GreetingKey>(), "scoped");
    }
    // The very same pointer returns, not a fresh test value, because the override kept the
    // previous value and set it back.
    EXPECT_EQ(navorel::dependency<GreetingKey>(), first);
}

namespace {
struct PrefixKey {
    using Value = std::shared_ptr<std::string>;
    // Defers to testValue, so live and test contexts build the same string.
    static Value liveValue() { return testValue(); }
    // A value made from another dependency.
    static Value testValue() { return std::make_shared<std::string>("prefix-" + *navorel::dependency<GreetingKey>()); }
};
} // namespace

TEST(DependencyValues, AValueMayLookUpAnotherWhileItIsMade) {
    // Works because get() makes PrefixKey's value outside its lock; making it looks up
    // GreetingKey, which takes the same mutex.
    EXPECT_EQ(*navorel::dependency<PrefixKey>(), "prefix-test");
}
