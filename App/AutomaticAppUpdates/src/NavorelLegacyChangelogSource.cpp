/*
 * Answers the update library's questions about last-seen changelog checksums from user defaults,
 * and replaces the legacy marker with the shipped changelog's checksum. The mutex serializes reads
 * and removals and also guards the cached current checksum.
 */
#include "AutomaticAppUpdates/NavorelLegacyChangelogSource.h"

namespace navorel {

NavorelLegacyChangelogSource::NavorelLegacyChangelogSource(std::shared_ptr<UserDefaults> defaults, std::string legacyChecksum,
                                                           CurrentChecksum currentChecksum)
    : defaults_(std::move(defaults)), legacyChecksum_(std::move(legacyChecksum)), currentChecksum_(std::move(currentChecksum)) {}

void NavorelLegacyChangelogSource::checksum(std::string key, ChecksumCompletion completion) {
    std::optional<std::string> answer;
    {
        std::lock_guard lock(mutex_);
        answer = storedText(*defaults_, key);
        if (answer && *answer == legacyChecksum_) {
            // The outer optional records that the lookup already ran. A failed read (an empty
            // inner value) is cached too, and the marker is then returned unchanged.
            if (!knownCurrentChecksum_) knownCurrentChecksum_ = currentChecksum_();
            if (*knownCurrentChecksum_) answer = *knownCurrentChecksum_;
        }
    }
    // The completion runs after the lock is released, so it may call back into this source.
    completion(std::move(answer));
}

void NavorelLegacyChangelogSource::clear(std::vector<std::string> keys, ClearCompletion completion) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& key : keys) defaults_->remove(key);
    }
    completion({});
}

} // namespace navorel
