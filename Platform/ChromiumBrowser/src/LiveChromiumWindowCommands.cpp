// The live model's commands on windows: making, closing, ordering and naming
// them, activating the browser and quitting it.

#include "LiveChromiumBrowser.h"

#include <algorithm>

namespace navorel {

LiveChromiumBrowser::Result<std::int64_t> LiveChromiumBrowser::makeWindow(const NewWindowProperties& properties) {
    protocol::TargetCreateTarget::Params params{.url = "about:blank", .newWindow = true};
    if (properties.incognito) {
        // Kept when we disconnect: the window belongs to the person, not to us.
        auto context = call<protocol::TargetCreateBrowserContext>({.disposeOnDetach = false});
        if (!context) return std::unexpected(context.error());
        params.browserContextId = context->browserContextId;
    }
    auto created = call<protocol::TargetCreateTarget>(params);
    if (!created) return std::unexpected(created.error());
    auto window = call<protocol::BrowserGetWindowForTarget>({.targetId = created->targetId});
    if (!window) return std::unexpected(window.error());
    const auto windowID = window->windowId;

    std::lock_guard lock(mutex_);
    std::erase(windowOrder_, windowID);
    windowOrder_.insert(windowOrder_.begin(), windowID);
    if (!properties.givenName.empty()) givenNames_[windowID] = properties.givenName;
    ++generation_;
    cached_.reset();
    return windowID;
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::closeWindow(std::int64_t windowID) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    const ChromiumWindow* window = (*current)->window(windowID);
    if (!window) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowID)});

    std::vector<Addressed<protocol::TargetCloseTarget>> closes;
    for (const auto& tab : window->tabs) closes.push_back({{.targetId = tab.targetId}});
    auto answers = callAll(closes, options_.callTimeout);

    // A private window we made has a browser context of its own, which goes
    // with it. Another window sharing the context (one the person opened)
    // keeps it alive.
    if (window->incognito && !window->tabs.empty()) {
        const std::string context = window->tabs.front().browserContextId;
        bool shared = false;
        for (const auto& other : (*current)->windows) {
            if (other.id == windowID) continue;
            for (const auto& tab : other.tabs) shared = shared || tab.browserContextId == context;
        }
        if (!shared) post<protocol::TargetDisposeBrowserContext>({.browserContextId = context});
    }

    std::lock_guard lock(mutex_);
    ++generation_;
    cached_.reset();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (!answers[i]) {
            if (answers[i].error().kind == DevToolsError::Kind::connectionClosed) return std::unexpected(browserError(answers[i].error()));
            continue;
        }
        closing_.insert(window->tabs[i].targetId);
    }
    std::erase(windowOrder_, windowID);
    givenNames_.erase(windowID);
    return {};
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::quit() {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    for (const auto& window : (*current)->windows) {
        auto closed = closeWindow(window.id);
        if (!closed && closed.error().kind != ChromiumBrowserError::Kind::windowNotFound) return closed;
    }
    return {};
}

void LiveChromiumBrowser::moveWindow(const SnapshotPointer& snapshot, std::int64_t windowID, std::size_t position) {
    std::lock_guard lock(mutex_);
    if (windowOrder_.empty()) {
        for (const auto& window : snapshot->windows) windowOrder_.push_back(window.id);
    }
    std::erase(windowOrder_, windowID);
    windowOrder_.insert(windowOrder_.begin() + static_cast<std::ptrdiff_t>(std::min(position, windowOrder_.size())), windowID);
    ++generation_;
    cached_.reset();
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::setActiveTabIndex(std::int64_t windowID, std::int64_t index) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    const ChromiumWindow* window = (*current)->window(windowID);
    if (!window) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowID)});
    if (index < 1 || index > static_cast<std::int64_t>(window->tabs.size())) {
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::indexOutOfRange, std::to_string(index)});
    }
    auto activated =
        call<protocol::TargetActivateTarget>({.targetId = window->tabs[static_cast<std::size_t>(index - 1)].targetId});
    if (!activated) return std::unexpected(activated.error());
    moveWindow(*current, windowID, 0);
    return {};
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::setGivenName(std::int64_t windowID, const std::string& name) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    if (!(*current)->window(windowID)) {
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowID)});
    }
    std::lock_guard lock(mutex_);
    if (name.empty()) givenNames_.erase(windowID);
    else givenNames_[windowID] = name;
    ++generation_;
    cached_.reset();
    return {};
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::setWindowIndex(std::int64_t windowID, std::int64_t index) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    const ChromiumWindow* window = (*current)->window(windowID);
    if (!window) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowID)});
    if (index < 1 || index > static_cast<std::int64_t>((*current)->windows.size())) {
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::indexOutOfRange, std::to_string(index)});
    }
    if (index == 1) {
        // Raising a window is what activating its tab does.
        if (const ChromiumTab* active = window->activeTab()) {
            auto activated = call<protocol::TargetActivateTarget>({.targetId = active->targetId});
            if (!activated) return std::unexpected(activated.error());
        }
    }
    moveWindow(*current, windowID, static_cast<std::size_t>(index - 1));
    return {};
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::activate() {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    if ((*current)->windows.empty()) return {};
    if (const ChromiumTab* active = (*current)->windows.front().activeTab()) {
        auto activated = call<protocol::TargetActivateTarget>({.targetId = active->targetId});
        if (!activated) return std::unexpected(activated.error());
    }
    return {};
}

} // namespace navorel
