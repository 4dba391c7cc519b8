#pragma once

#include "UserDefaults/UserDefaults.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

namespace navorel {

// The defaults of one domain in one JSON file, "<folder>/<domain>.json"
// (mode 0600, folder 0700). Every write takes an exclusive lock on
// "<domain>.json.lock", reads the file afresh, applies the change and replaces
// the file atomically, so writers in several processes lose no key; a write
// of what the file already holds leaves it untouched. Reads follow changes
// other processes made to the file.
//
// A file that does not parse, or that cannot be read, is never overwritten:
// it is moved aside as "<domain>.json.corrupt-<UTC time>", the log says so,
// and the domain starts from nothing.
class LiveUserDefaults final : public UserDefaults {
public:
    LiveUserDefaults(const std::string& domain, std::filesystem::path folder);

    // "$XDG_CONFIG_HOME/navorel", else "~/.config/navorel".
    static std::filesystem::path defaultFolder();

    // Removes the side files ("<domain>.json.tmp-XXXXXX") that a writer
    // killed before its rename left in `folder`, those last changed before
    // `changedBefore`; a writer at work now keeps its own. Answers how many
    // went.
    static std::size_t removeStaleWriteFiles(const std::filesystem::path& folder,
                                             std::filesystem::file_time_type changedBefore);

    std::optional<nlohmann::json> object(std::string_view key) const override;
    void set(std::string_view key, nlohmann::json value) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

    const std::filesystem::path& file() const { return file_; }

private:
    using Values = std::map<std::string, nlohmann::json, std::less<>>;
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        std::int64_t modifiedNanoseconds = 0;
        off_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    enum class LoadOutcome { loaded, missing, corrupt, unreadable, failed };
    struct Loaded {
        LoadOutcome outcome = LoadOutcome::missing;
        Values values;
        std::optional<Stamp> stamp;
    };

    static Stamp stampOf(const struct ::stat& info);
    Loaded load() const;
    // Loads under the lock; moves a corrupt or unreadable file aside.
    std::optional<Loaded> loadForChange() const;
    void refreshIfChanged() const;
    void quarantine() const;
    void change(std::string_view key, const std::optional<nlohmann::json>& value);
    bool ensureFolder() const;
    bool writeFile(const Values& values, Stamp& stamp) const;

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::filesystem::path lockFile_;
    mutable std::mutex mutex_;
    mutable Values values_;
    mutable std::optional<Stamp> stamp_;
    mutable bool loadedOnce_ = false;
};

} // namespace navorel
