#pragma once

#include "Updater/FeedItem.h"
#include "Vestibar/UpdateRelease.h"

namespace navorel {

// Turns a feed item into the release the update library works with.
struct FeedReleaseMapper {
    // Never fails: what the item lacks stays absent. The identity is the
    // version, "|" and the download link, else the release page, else the
    // version alone.
    UpdateRelease map(const FeedItem& item) const;
};

} // namespace navorel
