#pragma once

#include "BrowserModel/ChromiumBrowserError.h"
#include "BrowserModel/ChromiumBrowserSnapshot.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace navorel {

// `make window with properties {mode: …, given name: …}`.
struct NewWindowProperties {
    bool incognito = false;
    std::string givenName;
};

// A browser of the Chromium family as its scripting dictionary sees it: what
// the interpreter's Chromium dictionary reads and commands. The live browser
// model implements it over DevTools; the interpreter's in-memory browser
// implements it for tests. The dictionary turns the failures into the errors
// a script sees.
class ChromiumBinding {
public:
    template <class T>
    using Result = std::expected<T, ChromiumBrowserError>;
    // One look at the browser's windows and tabs.
    using SnapshotPointer = std::shared_ptr<const ChromiumBrowserSnapshot>;

    virtual ~ChromiumBinding() = default;

    // Every window, front to back, developer-tools windows included, each
    // with its tabs in tab order. Scripts read a tab's properties one at a
    // time, so tabs are found through the look's index.
    virtual Result<SnapshotPointer> snapshot() = 0;
    // `loading`: the tab's page has started a load that has not finished.
    // Kept out of the snapshot because a live browser may have to attach to
    // a tab to know it.
    virtual Result<bool> isLoading(std::string_view tabID) = 0;

    // `set active tab index of window to n`.
    virtual Result<void> setActiveTabIndex(std::int64_t windowID, std::int64_t index) = 0;
    // `set index of window to n`; 1 brings the window to the front.
    virtual Result<void> setWindowIndex(std::int64_t windowID, std::int64_t index) = 0;
    // `set given name of window to …`.
    virtual Result<void> setGivenName(std::int64_t windowID, const std::string& name) = 0;
    // `set URL of tab`: starts the navigation and returns without waiting for it.
    virtual Result<void> setURL(std::string_view tabID, const std::string& url) = 0;

    // `make window`: a new front window with one new tab; answers its `id`.
    virtual Result<std::int64_t> makeWindow(const NewWindowProperties& properties) = 0;
    // `make tab in window`: a new tab at the end of that window; answers its
    // `id`. Which tab is active afterwards is the browser's choice.
    virtual Result<std::string> makeTab(std::int64_t windowID) = 0;
    virtual Result<void> closeTab(std::string_view tabID) = 0;
    virtual Result<void> closeWindow(std::int64_t windowID) = 0;
    // `activate`: brings the front window forward.
    virtual Result<void> activate() = 0;
    virtual Result<void> quit() = 0;

    // `execute javascript`: evaluates the source in the tab's page and
    // answers its completion value as plain JSON (undefined and null as
    // null). A thrown exception is `javascriptException`; a page replaced by
    // a navigation while the source ran is `navigatedAway`.
    virtual Result<nlohmann::json> executeJavascript(std::string_view tabID, const std::string& source) = 0;
};

} // namespace navorel
