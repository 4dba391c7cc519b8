#pragma once

#include <functional>
#include <string_view>

namespace navorel {

// What the embedding application does when the user asks for the update on
// offer; copies share the same function.
struct VestibarUIActions {
    std::function<void()> showUpdate;
};

// What the embedding application gives the library's update views.
struct VestibarUIConfiguration {
    VestibarUIActions actions;
};

struct VestibarUIPackage {
    static constexpr std::string_view productName() { return "VestibarUI"; }
};

} // namespace navorel
