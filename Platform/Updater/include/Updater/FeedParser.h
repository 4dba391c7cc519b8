#pragma once

#include "Updater/FeedItem.h"
#include "Updater/UpdaterError.h"

#include <expected>
#include <string>
#include <string_view>

namespace navorel {

// The namespace of the feed's own elements (version, critical flag, system
// limits) inside an otherwise ordinary RSS 2.0 document.
inline constexpr std::string_view updateFeedNamespace = "https://fernquill.com/xmlns/navorel-updates";

// What the compatibility flags of the items are measured against.
struct FeedContext {
    std::string installedVersion;
    std::string systemVersion;
};

// Reads an RSS 2.0 update feed. A document with a document type declaration
// is refused outright, so no entity of the feed's own can be declared, let
// alone expanded. Items without a version are left out.
std::expected<Feed, UpdaterError> parseFeed(std::string_view xml, const FeedContext& context);

// Compares version texts run by run: digit runs by value, anything else by
// character. Answers <0, 0 or >0.
int compareFeedVersions(std::string_view a, std::string_view b);

} // namespace navorel
