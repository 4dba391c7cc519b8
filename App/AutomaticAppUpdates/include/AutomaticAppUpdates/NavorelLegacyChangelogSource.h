#pragma once

#include "UserDefaults/UserDefaults.h"
#include "Vestibar/ChangelogStore.h"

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

    NavorelLegacyChangelogSource(std::shared_ptr<UserDefaults> defaults, std::string legacyChecksum,
                                 std::optional<std::string> currentChecksum);

    // Never fails; answers on the calling thread.
    void checksum(std::string key, ChecksumCompletion completion) override;
    void clear(std::vector<std::string> keys, ClearCompletion completion) override;

private:
    std::mutex mutex_;
    const std::shared_ptr<UserDefaults> defaults_;
    const std::string legacyChecksum_;
    const std::optional<std::string> currentChecksum_;
};

} // namespace navorel
