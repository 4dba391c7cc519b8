#pragma once

#include "EncodingExtensions/DecodeError.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>

namespace navorel {

// One browser tab as the family libraries describe it.
struct BrowserTabData {
    // Filled by the detailed read only.
    std::optional<std::string> htmlContent;
    bool isLoading = false;
    bool isPrivate = false;
    std::string pageSelectionText;
    std::string pageSelectionHTML;
    // The browser-level identifier: the tab's own id (Chromium family), or
    // window id, colon and 1-based position (Safari).
    std::string tabID;
    std::string tabTitle;
    std::string tabURL;
    // Filled by the detailed read only.
    std::optional<std::string> textContent;

    // "tabID", "tabTitle" and "tabURL" are required; the other keys may be
    // missing or null. Unknown keys are ignored.
    static std::expected<BrowserTabData, DecodeError> fromJSON(const nlohmann::json& json);
    // Leaves out "htmlContent" and "textContent" when they hold none.
    nlohmann::json toJSON() const;
};

void to_json(nlohmann::json& json, const BrowserTabData& value);

} // namespace navorel
