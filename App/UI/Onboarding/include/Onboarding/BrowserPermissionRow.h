#pragma once

#include "State/BrowserState.h"

#include <optional>
#include <string>

namespace navorel {

// One browser's line on the browser-access page.
struct BrowserPermissionRow {
    enum class Colour { secondary, blue, green, red };

    std::string systemImage;
    Colour colour = Colour::secondary;
    // Shown while the browser is being asked.
    bool animated = false;
    std::string text;

    friend bool operator==(const BrowserPermissionRow&, const BrowserPermissionRow&) = default;
};

// `status` is the browser's persisted status; none when it has no entry.
BrowserPermissionRow browserPermissionRow(const std::string& browserName, bool installed,
                                          std::optional<AssistiveAccessStatus> status);

} // namespace navorel
