#pragma once

#include "Updater/UpdaterError.h"

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace navorel {

// Only https reaches the feed or opens as a release link, except for a
// server on this machine (tests and local previews), which may speak plain
// http. Any other scheme a feed names (file, javascript, an application's
// own) is never fetched or handed to the desktop. Nor is any address while
// libcurl, which parses them, cannot be loaded.
bool isAllowedUpdaterAddress(std::string_view url);

// Downloads the feed. Blocking: called off the main thread.
class FeedFetching {
public:
    virtual ~FeedFetching() = default;
    virtual std::expected<std::string, UpdaterError> fetch(const std::string& url) = 0;
};

class LiveFeedFetcher final : public FeedFetching {
public:
    struct Limits {
        std::chrono::milliseconds timeout{30'000};
        // A feed lists releases; a few megabytes is far beyond any real one.
        std::size_t maximumBytes = 4 * 1024 * 1024;
    };

    LiveFeedFetcher() : LiveFeedFetcher(Limits{}) {}
    explicit LiveFeedFetcher(Limits limits);

    std::expected<std::string, UpdaterError> fetch(const std::string& url) override;

private:
    Limits limits_;
};

} // namespace navorel
