#include "ChromiumBinding/DevToolsChromiumBinding.h"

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

BindingResult<std::vector<ChromiumBindingWindow>> DevToolsChromiumBinding::windows() {
    auto snapshot = browser_->snapshot();
    if (!snapshot) return failed<std::vector<ChromiumBindingWindow>>(snapshot.error());
    std::vector<ChromiumBindingWindow> windows;
    windows.reserve((*snapshot)->windows.size());
    for (const auto& window : (*snapshot)->windows) {
        ChromiumBindingWindow& bound = windows.emplace_back();
        bound.id = window.id;
        bound.title = window.title;
        bound.givenName = window.givenName;
        bound.mode = window.mode();
        bound.visible = window.visible;
        bound.activeTabIndex = window.activeTabIndex;
        bound.tabs.reserve(window.tabs.size());
        for (const auto& tab : window.tabs) bound.tabs.push_back({tab.id, tab.title, tab.url});
    }
    return windows;
}

BindingResult<std::optional<ChromiumBindingTabPlace>> DevToolsChromiumBinding::findTab(const std::string& tabID) {
    auto snapshot = browser_->snapshot();
    if (!snapshot) return failed<std::optional<ChromiumBindingTabPlace>>(snapshot.error());
    auto place = (*snapshot)->tab(tabID);
    if (!place) return std::nullopt;
    return ChromiumBindingTabPlace{place->window->id, place->tab->index, {place->tab->id, place->tab->title, place->tab->url}};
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
    auto done = browser_->setActiveTabIndex(windowID, static_cast<int>(index));
    if (!done) return failed<void>(done.error());
    return {};
}

BindingResult<void> DevToolsChromiumBinding::setWindowIndex(std::int64_t windowID, std::int64_t index) {
    auto done = browser_->setWindowIndex(windowID, static_cast<int>(index));
    if (!done) return failed<void>(done.error());
    return {};
}

BindingResult<void> DevToolsChromiumBinding::setGivenName(std::int64_t windowID, const std::string& name) {
    auto done = browser_->setGivenName(windowID, name);
    if (!done) return failed<void>(done.error());
    return {};
}

BindingResult<void> DevToolsChromiumBinding::setTabURL(const std::string& tabID, const std::string& url) {
    auto done = browser_->setURL(tabID, url);
    if (!done) return failed<void>(done.error());
    return {};
}

BindingResult<std::int64_t> DevToolsChromiumBinding::makeWindow(const std::string& mode, const std::string& givenName) {
    auto made = browser_->makeWindow({.incognito = mode == "incognito", .givenName = givenName});
    if (!made) return failed<std::int64_t>(made.error());
    return *made;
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
    auto done = browser_->closeTab(tabID);
    if (!done) return failed<void>(done.error());
    return {};
}

BindingResult<void> DevToolsChromiumBinding::closeWindow(std::int64_t windowID) {
    auto done = browser_->closeWindow(windowID);
    if (!done) return failed<void>(done.error());
    return {};
}

BindingResult<void> DevToolsChromiumBinding::activate() {
    auto done = browser_->activate();
    if (!done) return failed<void>(done.error());
    return {};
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
