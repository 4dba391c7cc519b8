#include "ChromiumBinding/DevToolsChromiumBinding.h"

#include <type_traits>

namespace navorel {

namespace {

// What AppleScript reports when the application it talks to went away.
constexpr int connectionInvalid = -609;
// What the Chromium family reports when JavaScript from Apple Events is off.
constexpr int eventNotPermitted = -1743;

template <class T>
BindingResult<T> failed(const ChromiumBrowserError& error) {
    return std::unexpected(scriptError(error));
}

// The browser's answer as the script sees it.
template <class T>
BindingResult<T> answer(ChromiumBrowser::Result<T> result) {
    if (!result) return failed<T>(result.error());
    if constexpr (std::is_void_v<T>) return {};
    else return std::move(*result);
}

} // namespace

ScriptError scriptError(const ChromiumBrowserError& error) {
    using Kind = ChromiumBrowserError::Kind;
    switch (error.kind) {
    case Kind::tabNotFound: return {ScriptErrorNumber::cantGet, "Can’t get tab id \"" + error.detail + "\"."};
    case Kind::windowNotFound: return {ScriptErrorNumber::cantGet, "Can’t get window id " + error.detail + "."};
    case Kind::indexOutOfRange: return {ScriptErrorNumber::foreign, "Invalid index " + error.detail + "."};
    case Kind::browserGone: return {connectionInvalid, "Connection is invalid."};
    case Kind::timedOut: return {ScriptErrorNumber::timedOut, "AppleEvent timed out."};
    case Kind::navigatedAway:
    case Kind::javascriptException:
    case Kind::protocolError: break;
    }
    return {ScriptErrorNumber::foreign, error.message()};
}

ScriptError scriptError(const BrowserAccessError& error, const std::string& applicationName) {
    using Kind = BrowserAccessError::Kind;
    switch (error.kind) {
    case Kind::notInstalled:
        return {ScriptErrorNumber::cantGet, "Can’t get application \"" + applicationName + "\"."};
    case Kind::runningWithoutDebuggingPort:
        // The refusal of a browser that cannot be controlled, with what to do
        // about it on Linux; it deliberately avoids the wording of the setting
        // other platforms have, which callers would otherwise point to.
        return {eventNotPermitted, error.message()};
    case Kind::launchFailed:
    case Kind::connectFailed: break;
    }
    return {ScriptErrorNumber::foreign, error.message()};
}

DevToolsChromiumBinding::DevToolsChromiumBinding(std::shared_ptr<ChromiumBrowser> browser)
    : browser_(browser), run_(std::move(browser)) {}

BindingResult<ChromiumWindows> DevToolsChromiumBinding::windows() {
    return answer(browser_->snapshot());
}

BindingResult<bool> DevToolsChromiumBinding::tabLoading(const std::string& tabID) {
    auto loading = browser_->isLoading(tabID);
    if (loading) return *loading;
    // A tab closed since the snapshot is still listed by it; it loads
    // nothing any more.
    if (loading.error().kind == ChromiumBrowserError::Kind::tabNotFound) return false;
    return failed<bool>(loading.error());
}

BindingResult<void> DevToolsChromiumBinding::setActiveTabIndex(std::int64_t windowID, std::int64_t index) {
    return answer(browser_->setActiveTabIndex(windowID, index));
}

BindingResult<void> DevToolsChromiumBinding::setWindowIndex(std::int64_t windowID, std::int64_t index) {
    return answer(browser_->setWindowIndex(windowID, index));
}

BindingResult<void> DevToolsChromiumBinding::setGivenName(std::int64_t windowID, const std::string& name) {
    return answer(browser_->setGivenName(windowID, name));
}

BindingResult<void> DevToolsChromiumBinding::setTabURL(const std::string& tabID, const std::string& url) {
    return answer(browser_->setURL(tabID, url));
}

BindingResult<std::int64_t> DevToolsChromiumBinding::makeWindow(const std::string& mode, const std::string& givenName) {
    return answer(browser_->makeWindow({.incognito = mode == "incognito", .givenName = givenName}));
}

BindingResult<std::string> DevToolsChromiumBinding::makeTab(std::int64_t windowID, const std::optional<std::string>& url) {
    auto made = browser_->makeTab(windowID);
    if (!made) return failed<std::string>(made.error());
    if (url && !url->empty()) {
        auto navigated = browser_->setURL(*made, *url);
        if (!navigated) return failed<std::string>(navigated.error());
    }
    return *made;
}

BindingResult<void> DevToolsChromiumBinding::closeTab(const std::string& tabID) {
    return answer(browser_->closeTab(tabID));
}

BindingResult<void> DevToolsChromiumBinding::closeWindow(std::int64_t windowID) {
    return answer(browser_->closeWindow(windowID));
}

BindingResult<void> DevToolsChromiumBinding::activate() {
    return answer(browser_->activate());
}

BindingResult<void> DevToolsChromiumBinding::quit() {
    auto snapshot = browser_->snapshot();
    if (!snapshot) return failed<void>(snapshot.error());
    for (const auto& window : (*snapshot)->windows) {
        auto done = browser_->closeWindow(window.id);
        if (!done && done.error().kind != ChromiumBrowserError::Kind::windowNotFound) return failed<void>(done.error());
    }
    return {};
}

BindingResult<nlohmann::json> DevToolsChromiumBinding::executeJavascript(const std::string& tabID,
                                                                         const std::string& source) {
    auto value = browser_->executeJavascript(tabID, source);
    if (value) return std::move(*value);
    switch (value.error().kind) {
    // The browser answers missing value for a script that threw, and for one
    // whose page went away under it: the run's own liveness check then sees
    // the page's globals gone.
    case ChromiumBrowserError::Kind::javascriptException:
    case ChromiumBrowserError::Kind::navigatedAway: return nullptr;
    default: return failed<nlohmann::json>(value.error());
    }
}

} // namespace navorel
