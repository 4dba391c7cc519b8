#pragma once

#include "UserDefaults/UserDefaults.h"
#include "Vestibar/ChangelogStore.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace navorel {

// The last-seen changelog checksums that older versions of the application
// kept. One of them stored a fixed marker instead of a checksum; it stands
// for the changelog that ships now.
class NavorelLegacyChangelogSource final : public LegacyChangelogSource {
public:
    static constexpr std::string_view marker = "6fc464fc";
    // The shipped changelog's checksum, or none when it cannot be read.
    using CurrentChecksum = std::function<std::optional<std::string>()>;

    // `currentChecksum` is asked only when a stored marker needs it, and at
    // most once: reading and hashing the document waits until then, not
    // for every launch.
    NavorelLegacyChangelogSource(std::shared_ptr<UserDefaults> defaults, std::string legacyChecksum,
                                 CurrentChecksum currentChecksum);

    // Never fails; answers on the calling thread.
    void checksum(std::string key, ChecksumCompletion completion) override;
    void clear(std::vector<std::string> keys, ClearCompletion completion) override;

private:
    std::mutex mutex_;
    const std::shared_ptr<UserDefaults> defaults_;
    const std::string legacyChecksum_;
    CurrentChecksum currentChecksum_;
    std::optional<std::optional<std::string>> knownCurrentChecksum_;
};

} // namespace navorel
