#pragma once

#include "Vestibar/ChangelogStore.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace navorel::testing {

// The failure the tests have a store or a source report.
inline const std::error_code diskFull = std::make_error_code(std::errc::no_space_on_device);

// An in-memory store that logs its calls, fails when told to, and, when
// deferring, holds each answer until the test releases it.
class ScriptedChangelogStore final : public ChangelogStore {
public:
    std::optional<std::string> checksum;
    std::optional<std::error_code> loadError;
    std::optional<std::error_code> saveError;
    bool deferring = false;
    std::vector<std::string> calls; // "load", "save <checksum>"

    void loadChecksum(LoadCompletion completion) override;
    void saveChecksum(std::string value, SaveCompletion completion) override;

    // Answers the oldest held call; false when none is held.
    bool resumeNext();
    std::size_t heldCount() const { return held_.size(); }

private:
    void answer(std::function<void()> reply);
    std::deque<std::function<void()>> held_;
};

class ScriptedLegacySource final : public LegacyChangelogSource {
public:
    std::map<std::string, std::string> values;
    std::optional<std::error_code> checksumError;
    std::optional<std::error_code> clearError;
    std::vector<std::string> calls; // "checksum <key>", "clear <key> <key>..."

    void checksum(std::string key, ChecksumCompletion completion) override;
    void clear(std::vector<std::string> keys, ClearCompletion completion) override;
};

} // namespace navorel::testing
