// The live model's commands on tabs: making, closing and navigating them, and
// running JavaScript in their pages.

#include "LiveChromiumBrowser.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>

namespace navorel {

namespace {
using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr auto newTabTimeout = 3s;
// How long a window's pages are asked to open a tab before the browser is.
constexpr auto pageOpeningPatience = 5s;

// A window name no page chooses, different for every tab we open.
std::string newTabName() {
    static std::atomic<std::uint64_t> made{0};
    std::random_device random;
    const std::uint64_t unique = (std::uint64_t{random()} << 32) ^ random();
    return "navorel-" + std::to_string(::getpid()) + "-" + std::to_string(++made) + "-" + std::to_string(unique);
}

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

bool LiveChromiumBrowser::openTabFromPage(const ChromiumTab& opener, const std::string& name) {
    auto session = pageSession(opener.targetId);
    if (!session) return false;
    std::string frame;
    {
        std::lock_guard lock(mutex_);
        frame = tabs_[opener.targetId].pageTargetId;
    }
    // The page's own world may have replaced window.open, so it runs in a
    // world of ours.
    auto world = call<protocol::PageCreateIsolatedWorld>({.frameId = frame, .worldName = "navorel"}, *session);
    if (!world) return false;
    auto run = call<protocol::RuntimeEvaluate>(
        {.expression = "window.open('about:blank', " + json(name).dump() + ", 'noopener'); undefined",
         .userGesture = true,
         .contextId = world->executionContextId},
        *session);
    return run && !run->exceptionDetails;
}

LiveChromiumBrowser::Result<std::string> LiveChromiumBrowser::waitForNamedTab(const std::set<std::string>& before,
                                                                     std::int64_t windowID, const std::string& name) {
    // The name has done its work once the tab is found; the pages the tab
    // goes on to show never see it.
    const std::string claim = "window.name === " + json(name).dump() + " && (window.name = '', true)";
    const auto deadline = std::chrono::steady_clock::now() + options_.callTimeout;
    std::set<std::string> others;  // new tabs that are not this one
    while (true) {
        auto targets = tabTargets();
        if (!targets) return std::unexpected(targets.error());
        std::vector<std::string> fresh;
        for (const auto& target : *targets) {
            if (!before.contains(target.targetId) && !others.contains(target.targetId)) fresh.push_back(target.targetId);
        }
        std::vector<Addressed<protocol::BrowserGetWindowForTarget>> lookups;
        for (const auto& id : fresh) lookups.push_back({{.targetId = id}});
        auto windows = callAll(lookups, options_.callTimeout);
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            if (!windows[i]) continue;
            if (windows[i]->windowId != windowID) {
                others.insert(fresh[i]);
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                tabs_[fresh[i]].id = fresh[i];
            }
            // A tab whose page is not there yet is asked again.
            auto claimed = pageCall<protocol::RuntimeEvaluate>(fresh[i], {.expression = claim}, options_.callTimeout);
            if (!claimed) continue;
            if (claimed->result.value != true) {
                others.insert(fresh[i]);
                continue;
            }
            std::lock_guard lock(mutex_);
            ++generation_;
            cached_.reset();
            return fresh[i];
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::unexpected(notAnswering(options_.callTimeout));
        }
        std::this_thread::sleep_for(10ms);
    }
}

LiveChromiumBrowser::Result<std::string> LiveChromiumBrowser::openTabThroughBrowser(const ChromiumWindow& window,
                                                                           const ChromiumTab& opener) {
    protocol::TargetCreateTarget::Params params{.url = "about:blank", .forTab = true};
    if (window.incognito) params.browserContextId = opener.browserContextId;
    auto created = call<protocol::TargetCreateTarget>(params);
    if (!created) return std::unexpected(created.error());
    const std::string& made = created->targetId;
    {
        std::lock_guard lock(mutex_);
        tabs_[made].id = made;
        ++generation_;
        cached_.reset();
    }
    // The browser puts it in the window it last activated, which need not
    // be this one; a tab elsewhere is not the one asked for.
    auto place = call<protocol::BrowserGetWindowForTarget>({.targetId = made});
    if (!place) return std::unexpected(place.error());
    if (place->windowId == window.id) return made;
    post<protocol::TargetCloseTarget>({.targetId = made});
    return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::protocolError,
                                                "The browser opened the new tab in another window."});
}

LiveChromiumBrowser::Result<std::string> LiveChromiumBrowser::makeTab(std::int64_t windowID) {
    invalidate();
    auto listed = tabTargets();
    if (!listed) return std::unexpected(listed.error());
    std::set<std::string> before;
    for (const auto& target : *listed) before.insert(target.targetId);

    // The protocol opens new tabs in whichever window the browser last
    // activated, which need not be this one; a tab opened from a page of this
    // window lands in this window. The protocol does not say which tab such
    // an opening made: the name it gives the tab does, one of its own for
    // each, so that tabs made at the same time, and tabs the person or a
    // page opens meanwhile, are never taken for this one.
    const std::string name = newTabName();
    // A page that has only just been made (another action's new window, a
    // browser just started) may not take the opening yet: each page of the
    // window is asked, the active one first, and again for a short while,
    // before the browser is asked for a tab it may put in another window.
    const auto deadline = std::chrono::steady_clock::now() + pageOpeningPatience;
    std::optional<ChromiumWindow> window;
    bool opened = false;
    while (true) {
        auto current = snapshot();
        if (!current) return std::unexpected(current.error());
        const ChromiumWindow* found = (*current)->window(windowID);
        if (!found) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowID)});
        window = *found;
        std::vector<const ChromiumTab*> openers;
        if (const ChromiumTab* active = window->activeTab()) openers.push_back(active);
        for (const auto& tab : window->tabs) {
            if (openers.empty() || &tab != openers.front()) openers.push_back(&tab);
        }
        opened = std::ranges::any_of(openers, [&](const ChromiumTab* opener) { return openTabFromPage(*opener, name); });
        if (opened || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(50ms);
        invalidate();
    }
    if (!opened) chromiumBrowserLog().info("Opening a tab from the window's pages failed; asking the browser for one");
    const ChromiumTab& first = window->activeTab() ? *window->activeTab() : window->tabs.front();
    auto made = opened ? waitForNamedTab(before, windowID, name) : openTabThroughBrowser(*window, first);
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
