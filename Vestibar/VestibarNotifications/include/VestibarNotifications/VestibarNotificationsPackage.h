/*
 * Names the notifications package as a compile-time string constant.
 */
#pragma once

#include <string_view>

namespace navorel {

struct VestibarNotificationsPackage {
    static constexpr std::string_view productName = "VestibarNotifications";
};

} // namespace navorel
