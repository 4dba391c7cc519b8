/*
 * Tests storing, replacing and pruning of the names given to windows, counting store writes to
 * show that a prune with nothing stale writes nothing.
 */
#include "State/SharedKeys.h"
#include "State/UserDefaultsManager.h"

#include "Dependencies/DependencyValues.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {
// Counts the writes that reach the store.
class CountingUserDefaults final : public UserDefaults {
public:
    std::optional<nlohmann::json> object(std::string_view key) const override { return inner_.object(key); }
    // Each set and each remove counts as one write.
    void set(std::string_view key, nlohmann::json value) override {
        ++writes;
        inner_.set(key, std::move(value));
    }
    void remove(std::string_view key) override {
        ++writes;
        inner_.remove(key);
    }
    std::vector<std::string> keys() const override { return inner_.keys(); }
    int writes = 0;

private:
    FakeUserDefaults inner_;
};

// Has only the fullID member that the manager's window overload requires.
struct Window {
    std::string fullID;
};

class GivenWindowNamesTest : public ::testing::Test {
protected:
    std::shared_ptr<CountingUserDefaults> store = std::make_shared<CountingUserDefaults>();
    DependencyOverride<UserDefaultsKey> storeOverride{store};
    UserDefaultsManager& manager = UserDefaultsManager::shared();
    using Names = std::map<std::string, std::string>;
};
} // namespace

TEST_F(GivenWindowNamesTest, NamesAreStoredAndReplacedUnderTheWindowIdentifier) {
    EXPECT_EQ(givenWindowNames().get(), Names{});
    manager.setWindowName("Research", "com.apple.safari:1");
    manager.setWindowName("Mail", "com.apple.safari:2");
    // Naming a window again replaces its name.
    manager.setWindowName("Reading", "com.apple.safari:1");
    EXPECT_EQ(store->object("97db2995"),
              (nlohmann::json{{"com.apple.safari:1", "Reading"}, {"com.apple.safari:2", "Mail"}}));
}

TEST_F(GivenWindowNamesTest, RemovingNamesOfWindowsThatAreGoneWritesOnlyWhenSomethingIsStale) {
    manager.setWindowName("A", "com.apple.safari:1");
    manager.setWindowName("B", "com.apple.safari:2");
    const int writesBefore = store->writes;

    // Every stored window is still present, and an extra one changes nothing, so no write.
    manager.removeWindowNames(std::vector<Window>{{"com.apple.safari:2"}, {"com.apple.safari:1"}, {"com.apple.safari:9"}});
    EXPECT_EQ(store->writes, writesBefore);

    // Only the first window is gone: one write removes its name.
    manager.removeWindowNames(std::vector<Window>{{"com.apple.safari:2"}});
    EXPECT_EQ(givenWindowNames().get(), (Names{{"com.apple.safari:2", "B"}}));
    EXPECT_EQ(store->writes, writesBefore + 1);

    // With no windows left every name is stale; the key keeps an empty dictionary rather than
    // being removed.
    manager.removeWindowNames(std::vector<Window>{});
    EXPECT_EQ(givenWindowNames().get(), Names{});
    EXPECT_EQ(store->object("97db2995"), nlohmann::json::object());
}

TEST_F(GivenWindowNamesTest, AStoredValueThatIsNotTextIgnoresTheWholeDictionary) {
    // The number value makes the whole stored dictionary be ignored on load.
    store->set("97db2995", nlohmann::json{{"com.apple.safari:1", "Kept?"}, {"com.apple.safari:2", 5}});
    EXPECT_EQ(givenWindowNames().get(), Names{});
    manager.setWindowName("New", "com.apple.safari:3");
    // The first change writes from the empty default, so the old text entry is lost.
    EXPECT_EQ(store->object("97db2995"), (nlohmann::json{{"com.apple.safari:3", "New"}}));
}
