// The live model's commands on tabs: making, closing and navigating them, and
// running JavaScript in their pages.

#include "LiveChromiumBrowser.h"

namespace navorel {

namespace {
using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr auto newTabTimeout = 3s;

// Takes the value over: a page's text read whole is megabytes.
json plainValue(protocol::RemoteObject&& remote) {
    if (remote.unserializableValue) return *remote.unserializableValue == "-0" ? json(0) : json(nullptr);
    if (remote.type == "undefined") return nullptr;
    return std::move(remote.value);
}
} // namespace

LiveChromiumBrowser::Result<json> LiveChromiumBrowser::executeJavascript(std::string_view tabID, const std::string& source) {
    auto target = targetOf(tabID);
    if (!target) return std::unexpected(target.error());
    const std::string& targetId = *target;

    auto answer = pageCall<protocol::RuntimeEvaluate>(
        targetId, {.expression = source, .returnByValue = true, .awaitPromise = false, .objectGroup = "navorel"},
        options_.javascriptTimeout);
    if (!answer) {
        auto error = answer.error();
        // The renderer that ran the source was replaced by a navigation.
        if (error.kind == ChromiumBrowserError::Kind::protocolError &&
            error.detail.find("navigated or closed") != std::string::npos) {
            error.kind = ChromiumBrowserError::Kind::navigatedAway;
        }
        if (error.kind == ChromiumBrowserError::Kind::tabNotFound) error.detail = std::string(tabID);
        return std::unexpected(error);
    }
    if (const auto& details = answer->exceptionDetails) {
        std::string text = details->exception ? details->exception->description : std::string();
        if (text.empty()) text = details->text;
        // The thrown value stays referenced in the page until released.
        if (auto session = pageSession(targetId)) post<protocol::RuntimeReleaseObjectGroup>({.objectGroup = "navorel"}, *session);
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::javascriptException, text});
    }
    return plainValue(std::move(answer->result));
}

LiveChromiumBrowser::Result<std::string> LiveChromiumBrowser::waitForNewTab(const std::set<std::string>& before,
                                                                   std::int64_t windowID) {
    const auto deadline = std::chrono::steady_clock::now() + newTabTimeout;
    std::set<std::string> elsewhere;
    while (true) {
        auto targets = tabTargets();
        if (!targets) return std::unexpected(targets.error());
        std::vector<std::string> fresh;
        for (const auto& target : *targets) {
            if (!before.contains(target.targetId) && !elsewhere.contains(target.targetId)) fresh.push_back(target.targetId);
        }
        std::vector<Addressed<protocol::BrowserGetWindowForTarget>> lookups;
        for (const auto& id : fresh) lookups.push_back({{.targetId = id}});
        auto windows = callAll(lookups, options_.callTimeout);
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            if (!windows[i]) continue;
            if (windows[i]->windowId != windowID) {
                elsewhere.insert(fresh[i]);
                continue;
            }
            std::lock_guard lock(mutex_);
            auto& record = tabs_[fresh[i]];
            record.id = fresh[i];
            ++generation_;
            cached_.reset();
            return record.id;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::unexpected(notAnswering(options_.callTimeout));
        }
        std::this_thread::sleep_for(10ms);
    }
}

LiveChromiumBrowser::Result<std::string> LiveChromiumBrowser::makeTab(std::int64_t windowID) {
    invalidate();
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    const ChromiumWindow* window = (*current)->window(windowID);
    if (!window) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowID)});
    const ChromiumTab* opener = window->activeTab() ? window->activeTab() : &window->tabs.front();

    auto listed = tabTargets();
    if (!listed) return std::unexpected(listed.error());
    std::set<std::string> before;
    for (const auto& target : *listed) before.insert(target.targetId);

    // The protocol opens new tabs in whichever window the browser last
    // activated, which need not be this one; a tab opened from a page of this
    // window lands in this window. The page's own world may have replaced
    // window.open, so it runs in a world of ours.
    bool opened = false;
    if (auto session = pageSession(opener->targetId)) {
        std::string frame;
        {
            std::lock_guard lock(mutex_);
            frame = tabs_[opener->targetId].pageTargetId;
        }
        auto world = call<protocol::PageCreateIsolatedWorld>({.frameId = frame, .worldName = "navorel"}, *session);
        if (world) {
            auto run = call<protocol::RuntimeEvaluate>(
                {.expression = "window.open('about:blank', '_blank', 'noopener'); undefined",
                 .userGesture = true,
                 .contextId = world->executionContextId},
                *session);
            opened = run && !run->exceptionDetails;
        }
    }
    if (!opened) {
        chromiumBrowserLog().info("Opening a tab from the window's page failed; asking the browser for one");
        protocol::TargetCreateTarget::Params params{.url = "about:blank"};
        if (window->incognito) params.browserContextId = opener->browserContextId;
        auto created = call<protocol::TargetCreateTarget>(params);
        if (!created) return std::unexpected(created.error());
    }
    auto made = waitForNewTab(before, windowID);
    if (made) waitForInitialDocument(*made);
    invalidate();
    return made;
}

void LiveChromiumBrowser::waitForInitialDocument(const std::string& tabID) {
    // A new tab loads its blank start document after it is listed; a
    // navigation sent before that document has committed can be overtaken
    // by it, which would leave the tab blank. Scripts set a new tab's URL
    // right after making it, so the tab is handed out only once its start
    // document is complete.
    std::string targetId;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [target, record] : tabs_) {
            if (record.id == tabID) targetId = target;
        }
    }
    if (targetId.empty()) return;
    const auto deadline = std::chrono::steady_clock::now() + newTabTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto state = pageCall<protocol::RuntimeEvaluate>(targetId, {.expression = "document.readyState"}, options_.callTimeout);
        if (state && state->result.value == "complete") return;
        std::this_thread::sleep_for(10ms);
    }
    chromiumBrowserLog().info("A new tab's start document did not complete in time");
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::closeTab(std::string_view tabID) {
    auto target = targetOf(tabID);
    if (!target) return std::unexpected(target.error());
    const std::string& targetId = *target;
    auto closed = call<protocol::TargetCloseTarget>({.targetId = targetId});
    std::lock_guard lock(mutex_);
    ++generation_;
    cached_.reset();
    if (!closed) return std::unexpected(closed.error());
    // Closing finishes after the answer; until then the tab is still listed.
    closing_.insert(targetId);
    return {};
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::setURL(std::string_view tabID, const std::string& url) {
    auto target = targetOf(tabID);
    if (!target) return std::unexpected(target.error());
    const std::string& targetId = *target;
    auto session = pageSession(targetId);
    if (!session) return std::unexpected(session.error());
    // The protocol answers a navigation only once the new document commits;
    // a slow server would hold the script that long. Loading is marked before
    // the navigation starts: a local page can finish before we look again.
    markLoading(targetId);
    post<protocol::PageNavigate>({.url = url}, *session);
    invalidate();
    return {};
}

} // namespace navorel
