#pragma once

#include "BrowserHandling/BrowserTabData.h"

#include <cstdint>
#include <vector>

namespace navorel {

// One browser window as the family libraries describe it.
struct BrowserWindowData {
    bool isPrivate = false;
    bool isVisible = false;
    BrowserTabData activeTab;
    // 1-based position of the active tab among the window's tabs.
    std::int64_t activeTabIndex = 0;
    std::string windowID;
    // 1-based position in the browser's front-to-back order (1 is frontmost).
    std::int64_t windowIndex = 0;
    std::string windowTitle;
    std::vector<BrowserTabData> tabsList;

    // Everything but "isPrivate" and "isVisible" is required; unknown keys
    // (the libraries' "activeTabID" among them) are ignored.
    static std::expected<BrowserWindowData, DecodeError> fromJSON(const nlohmann::json& json);
    nlohmann::json toJSON() const;
};

void to_json(nlohmann::json& json, const BrowserWindowData& value);

} // namespace navorel
