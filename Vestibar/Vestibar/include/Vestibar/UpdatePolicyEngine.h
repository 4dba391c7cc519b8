#pragma once

#include "Vestibar/UpdateRelease.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Compares two version texts over their whole length: digit runs by numeric
// value (1.10 > 1.9), letters without regard to case (2.0b == 2.0B), other
// characters by character order, and a text that runs out first while all
// else is equal is the smaller. Answers <0, 0 or >0 as `a` is smaller, the
// same or greater.
int compareVersions(std::string_view a, std::string_view b);

// Picks the release to offer after one check of the update feed.
struct UpdatePolicyEngine {
    // `upToDate` stamped with `checkedAt` when no compatible release of an
    // allowed channel is newer than `currentVersion`; otherwise `installable`
    // with the newest, the later published and then the smaller identifier
    // winning ties, and feed order deciding the rest.
    UpdateAvailability select(const std::vector<UpdateRelease>& releases, std::string_view currentVersion,
                              const std::set<std::string>& allowedChannels, VestibarDate checkedAt) const;
};

} // namespace navorel
