/*
 * Converts a browser window's description between JSON and the BrowserWindowData struct. fromJSON
 * decodes the keys one at a time and returns the first decoding error it meets, so a window is
 * built only once every field has decoded. toJSON writes the same keys back and converts each tab
 * through its own toJSON. to_json lets the nlohmann library serialise the struct directly.
 */
#include "BrowserHandling/BrowserWindowData.h"

#include "EncodingExtensions/JSONDecoding.h"

namespace navorel {

std::expected<BrowserWindowData, DecodeError> BrowserWindowData::fromJSON(const nlohmann::json& json) {
    // The input must pass requireObject before any key is read, and that check's error is returned
    // unchanged.
    if (auto isObject = requireObject(json); !isObject) return std::unexpected(isObject.error());
    // The two flags are the only optional keys: when a flag is absent, value_or below turns it
    // into false.
    auto isPrivate = decodeIfPresent<bool>(json, "isPrivate");
    if (!isPrivate) return std::unexpected(isPrivate.error());
    auto isVisible = decodeIfPresent<bool>(json, "isVisible");
    if (!isVisible) return std::unexpected(isVisible.error());
    auto activeTab = decodeRequired<BrowserTabData>(json, "activeTab");
    if (!activeTab) return std::unexpected(activeTab.error());
    auto activeTabIndex = decodeRequired<std::int64_t>(json, "activeTabIndex");
    if (!activeTabIndex) return std::unexpected(activeTabIndex.error());
    auto windowID = decodeRequired<std::string>(json, "windowID");
    if (!windowID) return std::unexpected(windowID.error());
    auto windowIndex = decodeRequired<std::int64_t>(json, "windowIndex");
    if (!windowIndex) return std::unexpected(windowIndex.error());
    auto windowTitle = decodeRequired<std::string>(json, "windowTitle");
    if (!windowTitle) return std::unexpected(windowTitle.error());
    auto tabsList = decodeRequired<std::vector<BrowserTabData>>(json, "tabsList");
    if (!tabsList) return std::unexpected(tabsList.error());

    // The struct is filled only after every decode has succeeded, so a failure never yields a
    // partly filled window.
    BrowserWindowData window;
    window.isPrivate = isPrivate->value_or(false);
    window.isVisible = isVisible->value_or(false);
    window.activeTab = std::move(*activeTab);
    window.activeTabIndex = *activeTabIndex;
    window.windowID = std::move(*windowID);
    window.windowIndex = *windowIndex;
    window.windowTitle = std::move(*windowTitle);
    window.tabsList = std::move(*tabsList);
    return window;
}

// Both flags are always written, even when false, so a later fromJSON reads back the same values.
nlohmann::json BrowserWindowData::toJSON() const {
    nlohmann::json tabs = nlohmann::json::array();
    for (const auto& tab : tabsList) tabs.push_back(tab.toJSON());
    return nlohmann::json{
        {"isPrivate", isPrivate},
        {"isVisible", isVisible},
        {"activeTab", activeTab.toJSON()},
        {"activeTabIndex", activeTabIndex},
        {"windowID", windowID},
        {"windowIndex", windowIndex},
        {"windowTitle", windowTitle},
        {"tabsList", std::move(tabs)},
    };
}

void to_json(nlohmann::json& json, const BrowserWindowData& value) { json = value.toJSON(); }

} // namespace navorel
