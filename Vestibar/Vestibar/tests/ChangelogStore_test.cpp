/*
 * Tests LegacyChangelogMigration, which moves a checksum from the legacy keys "changelog" and
 * "6055e27a" into a ChangelogStore. Scripted doubles record each call and inject failures, which
 * shows the order load, read, save, clear and which step stops the run. Later tests run the same
 * migration over one FakeUserDefaults shared by the user-defaults store and source. The last test
 * checks which value types the store reads as text.
 */
#include "Vestibar/ChangelogStore.h"

#include "support/ChangelogStoreDoubles.h"

#include <gtest/gtest.h>

#include <map>

using namespace navorel;
using navorel::testing::ScriptedChangelogStore;
using navorel::testing::ScriptedLegacySource;
using Result = std::expected<LegacyChangelogMigrationResult, std::error_code>;

namespace {

// The doubles answer synchronously, so the result is set before migrate returns. If it is not, the
// test fails and timed_out is returned so the caller's comparison fails too.
Result migrate(std::shared_ptr<ChangelogStore> store, std::shared_ptr<LegacyChangelogSource> source) {
    std::optional<Result> result;
    LegacyChangelogMigration().migrate(std::move(store), std::move(source), [&](Result r) { result = std::move(r); });
    EXPECT_TRUE(result.has_value()) << "the migration never answered";
    return result.value_or(std::unexpected(std::make_error_code(std::errc::timed_out)));
}

using navorel::testing::diskFull;

} // namespace

TEST(LegacyChangelogMigration, MovesTheFirstLegacyValueIntoAStoreOfItsOwn) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::map<std::string, std::string> legacy;
        LegacyChangelogMigrationResult expected;
        std::optional<std::string> storedAfter;
        std::map<std::string, std::string> legacyAfter;
    };
    // "changelog" wins over "6055e27a", and an empty string still counts as a value. A store that
    // already holds any value, even an empty one, ends the run as alreadyMigrated and leaves the
    // legacy keys alone.
    const Case cases[] = {
        {"only changelog", std::nullopt, {{"changelog", "aaa"}}, LegacyChangelogMigrationResult::migrated("aaa"), "aaa", {}},
        {"only 6055e27a", std::nullopt, {{"6055e27a", "bbb"}}, LegacyChangelogMigrationResult::migrated("bbb"), "bbb", {}},
        {"both", std::nullopt, {{"changelog", "aaa"}, {"6055e27a", "bbb"}}, LegacyChangelogMigrationResult::migrated("aaa"), "aaa", {}},
        {"empty text counts", std::nullopt, {{"changelog", ""}, {"6055e27a", "bbb"}}, LegacyChangelogMigrationResult::migrated(""), "", {}},
        {"none", std::nullopt, {}, LegacyChangelogMigrationResult::nothingToMigrate(), std::nullopt, {}},
        {"store holds the empty text", "", {{"changelog", "aaa"}}, LegacyChangelogMigrationResult::alreadyMigrated(), "",
         {{"changelog", "aaa"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<ScriptedChangelogStore>();
        store->checksum = c.stored;
        auto source = std::make_shared<ScriptedLegacySource>();
        source->values = c.legacy;
        EXPECT_EQ(migrate(store, source), Result(c.expected));
        EXPECT_EQ(store->checksum, c.storedAfter);
        EXPECT_EQ(source->values, c.legacyAfter);
        // A filled store means the legacy source is never read or cleared.
        if (c.stored) {
            EXPECT_TRUE(source->calls.empty());
        }
        // Both legacy keys are cleared in one call, and that call comes last, after the save.
        if (c.expected.kind == LegacyChangelogMigrationResult::Kind::migrated) {
            EXPECT_EQ(source->calls.back(), "clear changelog 6055e27a");
        }
        // With nothing to migrate the store is only loaded, never saved.
        if (c.expected.kind == LegacyChangelogMigrationResult::Kind::nothingToMigrate) {
            EXPECT_EQ(store->calls, std::vector<std::string>{"load"});
        }
    }
}

// The save comes before the clear, so a failed save leaves both legacy keys in place. The retry
// then moves "aaa" as before.
TEST(LegacyChangelogMigration, AFailingSaveKeepsTheLegacyKeysForTheNextRun) {
    auto store = std::make_shared<ScriptedChangelogStore>();
    store->saveError = diskFull;
    auto source = std::make_shared<ScriptedLegacySource>();
    source->values = {{"changelog", "aaa"}, {"6055e27a", "bbb"}};
    EXPECT_EQ(migrate(store, source), Result(std::unexpected(diskFull)));
    EXPECT_EQ(source->values.size(), 2u);

    store->saveError.reset();
    EXPECT_EQ(migrate(store, source), Result(LegacyChangelogMigrationResult::migrated("aaa")));
}

// The save succeeded but the clear failed, so the error is reported while the store already holds
// "bbb". The next run sees a filled store and stops at alreadyMigrated, leaving the key behind.
TEST(LegacyChangelogMigration, AFailingClearLeavesTheValueStoredAndTheKeysInPlace) {
    auto store = std::make_shared<ScriptedChangelogStore>();
    auto source = std::make_shared<ScriptedLegacySource>();
    source->values = {{"6055e27a", "bbb"}};
    source->clearError = diskFull;
    EXPECT_EQ(migrate(store, source), Result(std::unexpected(diskFull)));
    EXPECT_EQ(store->checksum, "bbb");
    EXPECT_EQ(migrate(store, source), Result(LegacyChangelogMigrationResult::alreadyMigrated()));
    EXPECT_EQ(source->values.count("6055e27a"), 1u);
}

// A failing store load stops the run before the source is touched. A failing legacy read stops it
// before anything is saved.
TEST(LegacyChangelogMigration, FailingReadsEndItBeforeAnythingIsWritten) {
    auto store = std::make_shared<ScriptedChangelogStore>();
    store->loadError = diskFull;
    auto source = std::make_shared<ScriptedLegacySource>();
    source->values = {{"changelog", "aaa"}};
    EXPECT_EQ(migrate(store, source), Result(std::unexpected(diskFull)));
    EXPECT_TRUE(source->calls.empty());

    store->loadError.reset();
    source->checksumError = diskFull;
    EXPECT_EQ(migrate(store, source), Result(std::unexpected(diskFull)));
    EXPECT_EQ(store->checksum, std::nullopt);
    EXPECT_EQ(source->values.size(), 1u);
}

// The application keeps its checksum under "changelog", the first legacy key
// as well, in the same defaults as the legacy source.
TEST(LegacyChangelogMigration, WithTheApplicationsKeysTheMovedChecksumEndsUpUnderChangelog) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> before;
        LegacyChangelogMigrationResult expected;
        std::map<std::string, std::string> after;
    };
    // Because the store key and the first legacy key are the same, a set "changelog" always reads
    // as already migrated. Only a lone "6055e27a" is moved, ending under "changelog" with
    // "6055e27a" gone.
    const Case cases[] = {
        {"only 6055e27a", {{"6055e27a", "bbb"}}, LegacyChangelogMigrationResult::migrated("bbb"), {{"changelog", "bbb"}}},
        {"changelog already set", {{"changelog", "aaa"}}, LegacyChangelogMigrationResult::alreadyMigrated(),
         {{"changelog", "aaa"}}},
        {"both set", {{"changelog", "aaa"}, {"6055e27a", "bbb"}}, LegacyChangelogMigrationResult::alreadyMigrated(),
         {{"changelog", "aaa"}, {"6055e27a", "bbb"}}},
        {"none set", {}, LegacyChangelogMigrationResult::nothingToMigrate(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto defaults = std::make_shared<FakeUserDefaults>();
        for (const auto& [key, value] : c.before) defaults->set(key, value);
        auto store = std::make_shared<UserDefaultsChangelogStore>(defaults, "changelog");
        auto source = std::make_shared<UserDefaultsLegacyChangelogSource>(defaults);

        EXPECT_EQ(migrate(store, source), Result(c.expected));
        std::map<std::string, std::string> after;
        // Values that are not text show up as "<not text>", so a wrong type fails the comparison
        // visibly.
        for (const auto& key : defaults->keys()) after[key] = defaults->string(key).value_or("<not text>");
        EXPECT_EQ(after, c.after);
        // A second run finds either the moved value or nothing, so it never migrates twice.
        EXPECT_EQ(migrate(store, source).value().kind,
                  c.after.contains("changelog") ? LegacyChangelogMigrationResult::Kind::alreadyMigrated
                                                : LegacyChangelogMigrationResult::Kind::nothingToMigrate);
    }
}

TEST(UserDefaultsChangelogStore, ReadsTextAndNumbersAndNothingElse) {
    auto defaults = std::make_shared<FakeUserDefaults>();
    UserDefaultsChangelogStore store(defaults, "changelog");
    auto load = [&] {
        // The sentinel tells "no answer" apart from an answer of nullopt; value() throws if the
        // load reports an error.
        std::optional<std::string> loaded = "<unanswered>";
        store.loadChecksum([&](auto result) { loaded = result.value(); });
        return loaded;
    };
    EXPECT_EQ(load(), std::nullopt);
    store.saveChecksum("abc", [](auto result) { EXPECT_TRUE(result.has_value()); });
    EXPECT_EQ(defaults->string("changelog"), "abc");
    EXPECT_EQ(load(), "abc");
    defaults->set("changelog", 42);
    // Numbers are read as their text form. Dates and arrays read as no checksum at all.
    EXPECT_EQ(load(), "42");
    defaults->set("changelog", 1.5);
    EXPECT_EQ(load(), "1.5");
    defaults->setDate("changelog", DefaultsDate{});
    EXPECT_EQ(load(), std::nullopt);
    defaults->set("changelog", nlohmann::json::array({"abc"}));
    EXPECT_EQ(load(), std::nullopt);
}
