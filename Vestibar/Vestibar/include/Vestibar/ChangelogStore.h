#pragma once

#include "UserDefaults/UserDefaults.h"

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace navorel {

// Where the checksum of the changelog that counts as seen is kept. The
// operations are asynchronous: each answers once through its completion,
// which may run on any thread.
class ChangelogStore {
public:
    using LoadCompletion = std::function<void(std::expected<std::optional<std::string>, std::error_code>)>;
    using SaveCompletion = std::function<void(std::expected<void, std::error_code>)>;

    virtual ~ChangelogStore() = default;
    virtual void loadChecksum(LoadCompletion completion) = 0;
    virtual void saveChecksum(std::string checksum, SaveCompletion completion) = 0;
};

// Read and remove access to the last-seen values that older versions of the
// host application kept under other keys.
class LegacyChangelogSource {
public:
    using ChecksumCompletion = std::function<void(std::expected<std::optional<std::string>, std::error_code>)>;
    using ClearCompletion = std::function<void(std::expected<void, std::error_code>)>;

    virtual ~LegacyChangelogSource() = default;
    virtual void checksum(std::string key, ChecksumCompletion completion) = 0;
    virtual void clear(std::vector<std::string> keys, ClearCompletion completion) = 0;
};

// The last-seen checksum as one text under one user-defaults key. Calls on one
// store never overlap; each answers on the calling thread before returning.
class UserDefaultsChangelogStore final : public ChangelogStore {
public:
    UserDefaultsChangelogStore(std::shared_ptr<UserDefaults> defaults, std::string key);

    void loadChecksum(LoadCompletion completion) override;
    void saveChecksum(std::string checksum, SaveCompletion completion) override;

    const std::shared_ptr<UserDefaults>& defaults() const { return defaults_; }
    const std::string& key() const { return key_; }

private:
    std::mutex mutex_;
    const std::shared_ptr<UserDefaults> defaults_;
    const std::string key_;
};

class UserDefaultsLegacyChangelogSource final : public LegacyChangelogSource {
public:
    explicit UserDefaultsLegacyChangelogSource(std::shared_ptr<UserDefaults> defaults);

    void checksum(std::string key, ChecksumCompletion completion) override;
    void clear(std::vector<std::string> keys, ClearCompletion completion) override;

    const std::shared_ptr<UserDefaults>& defaults() const { return defaults_; }

private:
    std::mutex mutex_;
    const std::shared_ptr<UserDefaults> defaults_;
};

// A stored text as the defaults' text lookup answers it: the text, the text
// form of a number, or none for any other kind.
std::optional<std::string> storedText(const UserDefaults& defaults, std::string_view key);

struct LegacyChangelogMigrationResult {
    enum class Kind { migrated, nothingToMigrate, alreadyMigrated };
    Kind kind = Kind::nothingToMigrate;
    std::string checksum; // the moved text, for `migrated`

    static LegacyChangelogMigrationResult migrated(std::string checksum) { return {Kind::migrated, std::move(checksum)}; }
    static LegacyChangelogMigrationResult nothingToMigrate() { return {Kind::nothingToMigrate, {}}; }
    static LegacyChangelogMigrationResult alreadyMigrated() { return {Kind::alreadyMigrated, {}}; }

    bool operator==(const LegacyChangelogMigrationResult& other) const {
        return kind == other.kind && (kind != Kind::migrated || checksum == other.checksum);
    }
};

// Moves a legacy last-seen value into the store once; afterwards the store's
// own value makes every run a no-op.
struct LegacyChangelogMigration {
    static constexpr std::string_view commonryKey = "changelog";
    static constexpr std::string_view navorelKey = "6055e27a";

    using Completion = std::function<void(std::expected<LegacyChangelogMigrationResult, std::error_code>)>;

    // Answers through `completion` on whichever thread the last store or
    // source call answered. The first failing call ends the migration.
    void migrate(std::shared_ptr<ChangelogStore> store, std::shared_ptr<LegacyChangelogSource> source,
                 Completion completion) const;
};

} // namespace navorel
