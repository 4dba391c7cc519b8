/*
 * Keeps the last-seen changelog checksum in user defaults and moves it over from two legacy keys.
 * The store and the legacy source each guard their defaults access with a mutex and call their
 * completion directly once the lock is released. LegacyChangelogMigration::migrate chains
 * callbacks: it checks the store, then each legacy key in turn, and on a hit saves the checksum,
 * clears both legacy keys and checks that the store still holds the value.
 */
#include "Vestibar/ChangelogStore.h"

#include <charconv>

namespace navorel {

// Integers come back as their JSON text, so 42 reads as "42". Floats use std::to_chars shortest
// form, so 1.5 reads as "1.5". A missing key or any other JSON type, such as a bool or an array,
// gives std::nullopt.
std::optional<std::string> storedText(const UserDefaults& defaults, std::string_view key) {
    const auto value = defaults.object(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number_integer()) return value->dump();
    if (value->is_number_float()) {
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value->get<double>());
        return std::string(buffer, written.ptr);
    }
    return std::nullopt;
}

UserDefaultsChangelogStore::UserDefaultsChangelogStore(std::shared_ptr<UserDefaults> defaults, std::string key)
    : defaults_(std::move(defaults)), key_(std::move(key)) {}

// The lock covers only the defaults read. The completion runs after it is released, on the
// caller's thread, so a completion that calls back into this store does not wait on its own lock.
void UserDefaultsChangelogStore::loadChecksum(LoadCompletion completion) {
    std::optional<std::string> checksum;
    {
        std::lock_guard lock(mutex_);
        checksum = storedText(*defaults_, key_);
    }
    completion(std::move(checksum));
}

// The completion always receives success, because nothing from set is checked.
void UserDefaultsChangelogStore::saveChecksum(std::string checksum, SaveCompletion completion) {
    {
        std::lock_guard lock(mutex_);
        defaults_->set(key_, std::move(checksum));
    }
    completion({});
}

UserDefaultsLegacyChangelogSource::UserDefaultsLegacyChangelogSource(std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults)) {}

void UserDefaultsLegacyChangelogSource::checksum(std::string key, ChecksumCompletion completion) {
    std::optional<std::string> value;
    {
        std::lock_guard lock(mutex_);
        value = storedText(*defaults_, key);
    }
    completion(std::move(value));
}

// Every listed key is passed to remove under one lock, and the completion always reports success.
void UserDefaultsLegacyChangelogSource::clear(std::vector<std::string> keys, ClearCompletion completion) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& key : keys) defaults_->remove(key);
    }
    completion({});
}

namespace {

using Result = std::expected<LegacyChangelogMigrationResult, std::error_code>;

// The store's own key may be one of the legacy keys (the application keeps
// its checksum under "changelog", which older versions used too), so clearing
// the legacy keys can take the value just saved with it. The value is written
// back when that happened.
void restoreAfterClearing(std::shared_ptr<ChangelogStore> store, std::string checksum,
                          LegacyChangelogMigration::Completion completion) {
    auto& storeRef = *store;
    storeRef.loadChecksum([store = std::move(store), checksum = std::move(checksum),
                           completion = std::move(completion)](auto loaded) mutable {
        if (!loaded) return completion(std::unexpected(loaded.error()));
        // A present value means the clear left the store's key alone. The result carries the
        // checksum that was saved, not the value that was read back.
        if (*loaded) return completion(LegacyChangelogMigrationResult::migrated(std::move(checksum)));
        auto& storeRef = *store;
        // The save is repeated with the same checksum. Its success yields migrated, and its error
        // is passed through.
        storeRef.saveChecksum(checksum, [store = std::move(store), checksum,
                                         completion = std::move(completion)](auto saved) {
            if (!saved) return completion(std::unexpected(saved.error()));
            completion(LegacyChangelogMigrationResult::migrated(checksum));
        });
    });
}

// The clear runs only after the save succeeds, so a failed save leaves the legacy keys in place
// for a later run. Both legacy keys are cleared whichever one supplied the checksum.
void moveIntoStore(std::shared_ptr<ChangelogStore> store, std::shared_ptr<LegacyChangelogSource> source,
                   std::string checksum, LegacyChangelogMigration::Completion completion) {
    auto& storeRef = *store;
    storeRef.saveChecksum(checksum, [store = std::move(store), source = std::move(source), checksum,
                                     completion = std::move(completion)](auto saved) mutable {
        if (!saved) return completion(std::unexpected(saved.error()));
        auto& sourceRef = *source;
        sourceRef.clear({std::string(LegacyChangelogMigration::commonryKey),
                         std::string(LegacyChangelogMigration::navorelKey)},
                        [store = std::move(store), source = std::move(source), checksum = std::move(checksum),
                         completion = std::move(completion)](auto cleared) mutable {
                            if (!cleared) return completion(std::unexpected(cleared.error()));
                            restoreAfterClearing(std::move(store), std::move(checksum), std::move(completion));
                        });
    });
}

} // namespace

// A store error is passed on. A checksum already in the store gives alreadyMigrated without
// touching the legacy keys. Otherwise commonryKey is read first and wins, and navorelKey is read
// only when commonryKey is empty. If neither holds a value the result is nothingToMigrate. With
// both keys set, commonryKey's value is saved and navorelKey's is lost when the keys are cleared.
void LegacyChangelogMigration::migrate(std::shared_ptr<ChangelogStore> store,
                                       std::shared_ptr<LegacyChangelogSource> source, Completion completion) const {
    auto& storeRef = *store;
    storeRef.loadChecksum([store, source = std::move(source), completion = std::move(completion)](auto current) mutable {
        if (!current) return completion(std::unexpected(current.error()));
        if (*current) return completion(LegacyChangelogMigrationResult::alreadyMigrated());
        auto& sourceRef = *source;
        sourceRef.checksum(std::string(commonryKey), [store = std::move(store), source = std::move(source),
                                                      completion = std::move(completion)](auto first) mutable {
            if (!first) return completion(std::unexpected(first.error()));
            // The double dereference unwraps the expected and then the optional.
            if (*first) return moveIntoStore(std::move(store), std::move(source), **first, std::move(completion));
            auto& sourceRef = *source;
            sourceRef.checksum(std::string(navorelKey), [store = std::move(store), source = std::move(source),
                                                         completion = std::move(completion)](auto second) mutable {
                if (!second) return completion(std::unexpected(second.error()));
                if (!*second) return completion(LegacyChangelogMigrationResult::nothingToMigrate());
                moveIntoStore(std::move(store), std::move(source), **second, std::move(completion));
            });
        });
    });
}

} // namespace navorel
