#pragma once

#include "ScriptInterpreter/ScriptableApplication.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

struct SafariTab {
    std::string name;
    std::optional<std::string> url;  // none for a tab without an address
};

struct SafariWindow {
    std::int64_t id = 0;
    std::string name;
    bool visible = true;
    // 1-based; none for a closed window Safari still lists.
    std::optional<std::int64_t> currentTabIndex;
    std::vector<SafariTab> tabs;
};

// Safari as its scripting dictionary sees it. Tabs are named by their window
// and position, as Safari's own references are. Safari does not exist on
// Linux: only the in-memory browser implements this, for tests.
class SafariBrowser {
public:
    virtual ~SafariBrowser() = default;
    virtual BindingResult<std::vector<SafariWindow>> windows() = 0;  // front to back
    virtual BindingResult<void> setCurrentTab(std::int64_t windowID, std::int64_t tabIndex) = 0;
    virtual BindingResult<void> setWindowIndex(std::int64_t windowID, std::int64_t index) = 0;
    virtual BindingResult<void> setTabURL(std::int64_t windowID, std::int64_t tabIndex, const std::string& url) = 0;
    // A new window in front with one tab; answers its identifier.
    virtual BindingResult<std::int64_t> makeDocument(const std::optional<std::string>& url) = 0;
    // A new tab at the end of the window; answers its position.
    virtual BindingResult<std::int64_t> makeTab(std::int64_t windowID) = 0;
    virtual BindingResult<void> closeTab(std::int64_t windowID, std::int64_t tabIndex) = 0;
    virtual BindingResult<void> closeWindow(std::int64_t windowID) = 0;
    virtual BindingResult<void> activate() = 0;
    virtual BindingResult<void> quit() = 0;
    virtual BindingResult<nlohmann::json> doJavascript(std::int64_t windowID, std::int64_t tabIndex,
                                                       const std::string& source) = 0;
};

inline constexpr const char* safariBundleIdentifier = "com.apple.safari";

std::shared_ptr<ScriptableApplication> makeSafariApplication(std::shared_ptr<SafariBrowser> browser);
const ScriptTerminology& safariTerminology();

} // namespace navorel
