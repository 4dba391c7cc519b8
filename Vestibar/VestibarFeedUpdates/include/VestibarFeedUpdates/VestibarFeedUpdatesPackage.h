/*
 * Names the package's product as a compile-time string constant.
 */
#pragma once

#include <string_view>

namespace navorel {

struct VestibarFeedUpdatesPackage {
    static constexpr std::string_view productName = "VestibarFeedUpdates";
};

} // namespace navorel
