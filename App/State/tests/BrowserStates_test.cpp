/*
 * Tests how browser states are read from, written to and repaired in the store, through the shared
 * key and the manager. Each test has a fresh fake store and a queued main executor; cases that
 * need a different stored value open their own store under a scoped override, since shared values
 * are kept per store object.
 */
#include "State/SharedKeys.h"
#include "State/UserDefaultsManager.h"

#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"

#include <gtest/gtest.h>

using namespace navorel;
using Status = AssistiveAccessStatus;

namespace {
// The six supported browsers, in sorted order.
const std::vector<std::string> supportedIDs{"com.apple.safari",      "com.brave.browser",   "com.google.chrome",
                                            "com.microsoft.edgemac", "com.vivaldi.vivaldi", "org.chromium.chromium"};

const TargetContext chrome("com.google.chrome", "Google Chrome");
const TargetContext safari("com.apple.safari", "Safari");

class BrowserStatesTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeUserDefaults> store = std::make_shared<FakeUserDefaults>();
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    DependencyOverride<UserDefaultsKey> storeOverride{store};
    DependencyOverride<MainExecutorKey> mainOverride{main};

    // Null when the key is absent.
    nlohmann::json stored() const { return store->object("e09e6ffa").value_or(nullptr); }
};

// Matches defaultBrowserStates, so a default BrowserState is unknown with version "-".
BrowserStates freshDefaults() {
    BrowserStates states;
    for (const auto& id : supportedIDs) states[id] = BrowserState{Status::unknown, "-"};
    return states;
}
} // namespace

TEST_F(BrowserStatesTest, NothingStoredReadsAsOneNewEntryPerSupportedBrowserAndWritesNothing) {
    EXPECT_EQ(browserStatesKey().get(), freshDefaults());
    // Reading the defaults does not write them.
    EXPECT_FALSE(store->object("e09e6ffa"));
}

TEST_F(BrowserStatesTest, EveryChangeWritesTheWholeDictionaryAsCompactSortedJSONTexts) {
    UserDefaultsManager::shared().setAssistiveAccess(Status::granted, chrome);
    // The quote and slash check escaping in the stored text.
    UserDefaultsManager::shared().recordBrowserVersion("120.0/arm64 \"beta\"", chrome);

    nlohmann::json expected = nlohmann::json::object();
    for (const auto& id : supportedIDs) expected[id] = R"({"assistiveAccess":"unknown","version":"-"})";
    // The encoder writes the slash as "\/", and sorted keys put assistiveAccess first.
    expected["com.google.chrome"] = R"({"assistiveAccess":"granted","version":"120.0\/arm64 \"beta\""})";
    EXPECT_EQ(stored(), expected);

    // What was written reads back the same from another process's store.
    auto reopened = std::make_shared<FakeUserDefaults>();
    // A copy of what was written, in a new store object, so reading has to go through load rather
    // than the in-memory value.
    reopened->set("e09e6ffa", stored());
    DependencyOverride<UserDefaultsKey> other{reopened};
    auto states = browserStatesKey().get();
    EXPECT_EQ(states.size(), 6u);
    // The escaped slash and quotes decode back to the original version.
    EXPECT_EQ(states["com.google.chrome"], (BrowserState{Status::granted, "120.0/arm64 \"beta\""}));
}

TEST_F(BrowserStatesTest, ChangesToATargetNotYetStoredCreateItsEntry) {
    // An empty stored dictionary, so no defaults are added.
    store->set("e09e6ffa", nlohmann::json::object());
    UserDefaultsManager::shared().setAssistiveAccess(Status::denied, safari);
    // The expected key is lower-case, so the identifier taken from this TargetContext differs in
    // case from the text passed in.
    UserDefaultsManager::shared().recordBrowserVersion("17.1", TargetContext("org.example.Browser", "Example"));
    EXPECT_EQ(stored(), (nlohmann::json{{"com.apple.safari", R"({"assistiveAccess":"denied","version":"-"})"},
                                        {"org.example.browser", R"({"assistiveAccess":"unknown","version":"17.1"})"}}));
}

TEST_F(BrowserStatesTest, StoredValuesOfTheWrongShapeFallBackOrAreLeftOut) {
    const std::string granted = R"({"assistiveAccess":"granted","version":"1"})";
    struct Case {
        std::string what;
        nlohmann::json stored;
        BrowserStates expected;
    };
    // A wrong shape of the whole dictionary, or of any one value, gives the defaults; entries that
    // only fail to decode are dropped and give an empty result, not the defaults.
    const std::vector<Case> cases{
        {"not a dictionary", granted, freshDefaults()},
        {"one value that is data, not text",
         {{"com.apple.safari", granted}, {"com.google.chrome", UserDefaults::encodeData({1, 2})}},
         freshDefaults()},
        {"one value that is a number", {{"com.apple.safari", 3}}, freshDefaults()},
        {"a status that names no case", {{"com.apple.safari", R"({"assistiveAccess":"maybe","version":"1"})"}}, {}},
        {"no version, and not JSON at all",
         {{"com.apple.safari", R"({"assistiveAccess":"granted"})"}, {"com.google.chrome", "{granted"}},
         {}},
        {"a version that is not text", {{"com.apple.safari", R"({"assistiveAccess":"granted","version":1})"}}, {}},
        {"an extra member, and keys kept as stored",
         {{"Com.Apple.Safari", R"({"assistiveAccess":"granted","version":"1","extra":true})"}},
         {{"Com.Apple.Safari", BrowserState{Status::granted, "1"}}}},
    };
    for (const auto& c : cases) {
        auto own = std::make_shared<FakeUserDefaults>();
        // Each case writes to a new store object, so no case sees an earlier case's in-memory
        // value.
        own->set("e09e6ffa", c.stored);
        DependencyOverride<UserDefaultsKey> scoped{own};
        EXPECT_EQ(browserStatesKey().get(), c.expected) << c.what;
    }
}

TEST_F(BrowserStatesTest, TheNextChangeRewritesWhatWasIgnoredOrDropped) {
    // Safari decodes despite the extra member; Chrome has no version and is dropped on load.
    store->set("e09e6ffa", nlohmann::json{{"com.apple.safari", R"({"assistiveAccess":"granted","version":"1","extra":0})"},
                                          {"com.google.chrome", R"({"assistiveAccess":"granted"})"}});
    UserDefaultsManager::shared().recordBrowserVersion("2", safari);
    // The rewrite drops both Chrome and Safari's extra member.
    EXPECT_EQ(stored(), (nlohmann::json{{"com.apple.safari", R"({"assistiveAccess":"granted","version":"2"})"}}));

    auto withData = std::make_shared<FakeUserDefaults>();
    // A data value makes the whole dictionary be ignored, so the defaults are used instead.
    withData->set("e09e6ffa", nlohmann::json{{"com.apple.safari", UserDefaults::encodeData({1})}});
    DependencyOverride<UserDefaultsKey> scoped{withData};
    UserDefaultsManager::shared().setAssistiveAccess(Status::granted, chrome);
    const auto written = withData->object("e09e6ffa").value();
    // All six defaults are written, with Chrome's new status.
    EXPECT_EQ(written.size(), 6u);
    EXPECT_EQ(written["com.apple.safari"], R"({"assistiveAccess":"unknown","version":"-"})");
    EXPECT_EQ(written["com.google.chrome"], R"({"assistiveAccess":"granted","version":"-"})");
}

TEST_F(BrowserStatesTest, AVersionWithBrokenUTF8KeepsItsEntry) {
    UserDefaultsManager::shared().setAssistiveAccess(Status::granted, chrome);
    // The trailing byte is invalid UTF-8, so encoding fails and the repaired version is written.
    UserDefaultsManager::shared().recordBrowserVersion("1.0\xff", chrome);
    // The invalid byte becomes U+FFFD, whose UTF-8 bytes are EF BF BD, and the status is kept.
    EXPECT_EQ(stored()["com.google.chrome"], "{\"assistiveAccess\":\"granted\",\"version\":\"1.0\xEF\xBF\xBD\"}");
}

TEST_F(BrowserStatesTest, ResetSetsEverySupportedBrowserToUnknownAndKeepsVersionsAndOtherEntries) {
    auto& manager = UserDefaultsManager::shared();
    const TargetContext other("org.example.browser", "Example");
    manager.setAssistiveAccess(Status::granted, chrome);
    manager.recordBrowserVersion("120", chrome);
    manager.setAssistiveAccess(Status::denied, other);
    main->drain();

    manager.resetBrowserStates();
    // Six posts, one per supported browser.
    EXPECT_EQ(main->pendingCount(), 6u);
    auto states = browserStatesKey().get();
    // Six supported entries plus the other browser's.
    EXPECT_EQ(states.size(), 7u);
    EXPECT_EQ(states["com.google.chrome"], (BrowserState{Status::unknown, "120"}));
    // Reset leaves browsers outside the supported list as they were.
    EXPECT_EQ(states["org.example.browser"].assistiveAccess, Status::denied);
    for (const auto& id : supportedIDs) EXPECT_EQ(states[id].assistiveAccess, Status::unknown) << id;
}

TEST_F(BrowserStatesTest, OnlyStatusChangesAskForARecompute) {
    UserDefaultsManager::shared().recordBrowserVersion("1", chrome);
    EXPECT_EQ(main->pendingCount(), 0u);
    // Setting the status it already has still asks.
    UserDefaultsManager::shared().setAssistiveAccess(Status::unknown, chrome);
    EXPECT_EQ(main->pendingCount(), 1u);
}

// Exercises the counter key directly on a store, without a shared value.
TEST(Int64UserDefaultsKey, ReadsIntegersAndTruncatesOtherNumbers) {
    auto store = std::make_shared<FakeUserDefaults>();
    struct Case {
        nlohmann::json stored;
        std::optional<std::int64_t> expected;
    };
    // Fractions truncate toward zero; text and booleans read as nothing.
    const std::vector<Case> cases{
        {42, 42},
        {-7, -7},
        {2.9, 2},
        {-2.9, -2},
        {"42", std::nullopt},
        {true, std::nullopt},
    };
    for (const auto& c : cases) {
        store->set("counter", c.stored);
        EXPECT_EQ((Int64UserDefaultsKey{"counter", store}.load()), c.expected) << c.stored.dump();
    }
    store->remove("counter");
    // A removed key reads as nothing.
    EXPECT_EQ((Int64UserDefaultsKey{"counter", store}.load()), std::nullopt);
    Int64UserDefaultsKey{"counter", store}.save(-3);
    // Saved as a plain integer.
    EXPECT_EQ(store->integer("counter"), -3);
}
