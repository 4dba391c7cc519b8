#pragma once

#include "ChromiumBrowser/BrowserAccessError.h"
#include "ChromiumBrowser/ChromiumBrowser.h"
#include "ChromiumBrowser/ChromiumBrowserError.h"
#include "ScriptInterpreter/ChromiumBinding.h"

#include <memory>

namespace navorel {

// The Chromium dictionary's binding over a browser driven through DevTools.
// One object serves one script run: it holds the browser's run scope, so the
// run's reads share one snapshot until a command changes the browser.
class DevToolsChromiumBinding final : public ChromiumBinding {
public:
    explicit DevToolsChromiumBinding(std::shared_ptr<ChromiumBrowser> browser);

    // The run's snapshot, shared as it is.
    BindingResult<ChromiumWindows> windows() override;
    BindingResult<bool> tabLoading(const std::string& tabID) override;
    BindingResult<void> setActiveTabIndex(std::int64_t windowID, std::int64_t index) override;
    BindingResult<void> setWindowIndex(std::int64_t windowID, std::int64_t index) override;
    BindingResult<void> setGivenName(std::int64_t windowID, const std::string& name) override;
    BindingResult<void> setTabURL(const std::string& tabID, const std::string& url) override;
    BindingResult<std::int64_t> makeWindow(const std::string& mode, const std::string& givenName) override;
    BindingResult<std::string> makeTab(std::int64_t windowID, const std::optional<std::string>& url) override;
    BindingResult<void> closeTab(const std::string& tabID) override;
    BindingResult<void> closeWindow(std::int64_t windowID) override;
    BindingResult<void> activate() override;
    // Closes every window, which ends Chromium on Linux.
    BindingResult<void> quit() override;
    BindingResult<nlohmann::json> executeJavascript(const std::string& tabID, const std::string& source) override;

private:
    std::shared_ptr<ChromiumBrowser> browser_;
    ChromiumBrowserRun run_;
};

// The AppleScript error a script sees for a failure of the browser.
ScriptError scriptError(const ChromiumBrowserError& error);
// The AppleScript error a script sees when the browser cannot be reached.
ScriptError scriptError(const BrowserAccessError& error, const std::string& applicationName);

} // namespace navorel
