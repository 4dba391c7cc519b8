#pragma once

#include "BrowserModel/ChromiumBrowserSnapshot.h"
#include "ScriptInterpreter/ScriptableApplication.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// One look at the browser's windows and tabs; a binding answers every read of
// a run from one look until a command changes the browser.
using ChromiumWindows = std::shared_ptr<const ChromiumBrowserSnapshot>;

// A browser of the Chromium family as its scripting dictionary sees it. The
// in-memory browser implements it for tests; the DevTools binding implements
// it for the real browser. One object serves one script run, so it may answer
// every read of the run from one snapshot, taken again after each change.
class ChromiumBinding {
public:
    virtual ~ChromiumBinding() = default;

    // Every window, front to back, developer-tools windows included, each
    // with its tabs in tab order. Scripts read a tab's properties one at a
    // time, so tabs are found through the look's index.
    virtual BindingResult<ChromiumWindows> windows() = 0;
    // `loading`: kept out of `windows()` because a live browser may have to
    // attach to a tab to know it.
    virtual BindingResult<bool> tabLoading(const std::string& tabID) = 0;

    virtual BindingResult<void> setActiveTabIndex(std::int64_t windowID, std::int64_t index) = 0;
    // Index 1 brings the window to the front.
    virtual BindingResult<void> setWindowIndex(std::int64_t windowID, std::int64_t index) = 0;
    virtual BindingResult<void> setGivenName(std::int64_t windowID, const std::string& name) = 0;
    virtual BindingResult<void> setTabURL(const std::string& tabID, const std::string& url) = 0;

    // A new window in front, with one new tab; answers its identifier.
    virtual BindingResult<std::int64_t> makeWindow(const std::string& mode, const std::string& givenName) = 0;
    // A new tab at the end of the window; answers its identifier. Which tab
    // is active afterwards is the browser's choice.
    virtual BindingResult<std::string> makeTab(std::int64_t windowID, const std::optional<std::string>& url) = 0;
    virtual BindingResult<void> closeTab(const std::string& tabID) = 0;
    virtual BindingResult<void> closeWindow(std::int64_t windowID) = 0;
    virtual BindingResult<void> activate() = 0;
    virtual BindingResult<void> quit() = 0;

    // Runs JavaScript in the tab and answers its value as JSON (undefined
    // and null as null). A browser that refuses answers an error whose
    // message names "JavaScript" and "Apple Events".
    virtual BindingResult<nlohmann::json> executeJavascript(const std::string& tabID, const std::string& source) = 0;
};

// The bundle identifiers and names of the Chromium family.
struct ChromiumFamilyMember {
    const char* bundleIdentifier;
    const char* name;
};
const std::vector<ChromiumFamilyMember>& chromiumFamily();

// The Chromium dictionary over a binding, as a scriptable application.
std::shared_ptr<ScriptableApplication> makeChromiumApplication(const std::string& name,
                                                               std::shared_ptr<ChromiumBinding> browser);
const ScriptTerminology& chromiumTerminology();

} // namespace navorel
