#pragma once

#include "Vestibar/ChangelogStore.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace navorel::testing {

// The failure the tests have a store report.
inline const std::error_code diskFull = std::make_error_code(std::errc::no_space_on_device);

// A changelog store whose saves wait until the test answers them, so a test
// can look at the window while "Mark as read" runs.
class HeldChangelogStore final : public ChangelogStore {
public:
    std::optional<std::string> checksum;
    std::vector<std::string> saved;

    void loadChecksum(LoadCompletion completion) override { completion(checksum); }
    void saveChecksum(std::string value, SaveCompletion completion) override {
        held_.push_back([this, value = std::move(value), completion = std::move(completion)](
                            std::optional<std::error_code> error) {
            if (error) return completion(std::unexpected(*error));
            checksum = value;
            saved.push_back(value);
            completion({});
        });
    }

    std::size_t heldCount() const { return held_.size(); }
    // Answers the oldest held save with success or `error`.
    void answerNext(std::optional<std::error_code> error = std::nullopt) {
        auto next = std::move(held_.front());
        held_.pop_front();
        next(error);
    }

private:
    std::deque<std::function<void(std::optional<std::error_code>)>> held_;
};

} // namespace navorel::testing
