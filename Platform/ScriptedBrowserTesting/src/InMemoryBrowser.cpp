/*
 * Keeps a browser model of windows, tabs and pages in memory and answers the Chromium binding's
 * commands and JavaScript from it, with an adapter that shows the same state through Safari's
 * dictionary. Windows are stored front to back with only ids, tabs and an active index; `shown`
 * derives places, titles and active flags on every read, and snapshots are copies of that.
 * JavaScript is matched by the shape of its source, and each accepted or refused source is
 * recorded. One recursive mutex guards all state, so commands that call other commands, such as
 * closing a last tab, lock it again.
 */
#include "ScriptedBrowserTesting/InMemoryBrowser.h"

#include <algorithm>

namespace navorel {

namespace {

// Answers the text after the first `before` at or after `from` up to the next `after`, or empty
// when either is missing; for example, with "window." and " = \"alive\";" over `window.c1 =
// "alive";` it answers "c1".
std::string between(const std::string& text, const std::string& before, const std::string& after,
                    std::size_t from = 0) {
    std::size_t start = text.find(before, from);
    if (start == std::string::npos) return {};
    start += before.size();
    std::size_t end = text.find(after, start);
    if (end == std::string::npos) return {};
    return text.substr(start, end - start);
}

// What the run's JavaScript file does with the page function's value: a
// flat list of texts, non-scalar elements as empty texts.
void flatten(const nlohmann::json& value, nlohmann::json& out) {
    // For example [1, ["x", null], true] becomes ["1", "x", "", "true"]; nested arrays are walked
    // depth first.
    if (value.is_array()) {
        for (const auto& item : value) flatten(item, out);
    } else if (value.is_string()) {
        out.push_back(value);
    } else if (value.is_number() || value.is_boolean()) {
        out.push_back(value.dump());
    } else {
        out.push_back("");
    }
}

std::unexpected<ChromiumBrowserError> missingWindow(std::int64_t id) {
    return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(id)});
}

std::unexpected<ChromiumBrowserError> missingTab(std::string_view id) {
    return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::tabNotFound, std::string(id)});
}

// What a browser that does not run JavaScript from scripts answers.
constexpr const char* javascriptRefusal = "Executing JavaScript through AppleScript is turned off. To turn it on, allow "
                                          "JavaScript from Apple Events in the browser’s developer settings.";

// The Safari view's answer to a command it shares with the Chromium side.
template <class T>
BindingResult<T> asSafari(ChromiumBinding::Result<T> result) {
    // A Chromium error becomes a script error through `scriptError`; a void result becomes an
    // empty success.
    if (!result) return std::unexpected(scriptError(result.error()));
    if constexpr (!std::is_void_v<T>) return std::move(*result);
    else return {};
}

std::unexpected<ScriptError> missingSafariWindow(std::int64_t id) {
    return std::unexpected(scriptError(missingWindow(id).error()));
}

// A window's title is its active tab's; a window without tabs has none.
std::string windowTitle(const ChromiumWindow& window) {
    if (window.tabs.empty()) return {};
    // An out-of-range active index still names a tab: 0 picks the first, and 5 in a window of
    // three tabs picks the third.
    std::int64_t index = std::clamp<std::int64_t>(window.activeTabIndex, 1, static_cast<std::int64_t>(window.tabs.size()));
    return window.tabs[static_cast<std::size_t>(index - 1)].title;
}

// Forwards each Safari command to the browser's Safari-side methods, or to the shared Chromium
// commands converted by `asSafari`. The shared pointer keeps the browser alive as long as the
// view.
class InMemorySafari final : public SafariBrowser {
public:
    explicit InMemorySafari(std::shared_ptr<InMemoryBrowser> browser) : browser_(std::move(browser)) {}
    BindingResult<std::vector<SafariWindow>> windows() override { return browser_->safariWindows(); }
    BindingResult<void> setCurrentTab(std::int64_t w, std::int64_t t) override { return browser_->setCurrentTab(w, t); }
    BindingResult<void> setWindowIndex(std::int64_t w, std::int64_t i) override { return asSafari(browser_->setWindowIndex(w, i)); }
    BindingResult<void> setTabURL(std::int64_t w, std::int64_t t, const std::string& url) override {
        return browser_->setTabURL(w, t, url);
    }
    BindingResult<std::int64_t> makeDocument(const std::optional<std::string>& url) override {
        return browser_->makeDocument(url);
    }
    BindingResult<std::int64_t> makeTab(std::int64_t w) override { return browser_->makeSafariTab(w); }
    BindingResult<void> closeTab(std::int64_t w, std::int64_t t) override { return browser_->closeTab(w, t); }
    BindingResult<void> closeWindow(std::int64_t w) override { return asSafari(browser_->closeWindow(w)); }
    BindingResult<void> activate() override { return asSafari(browser_->activate()); }
    BindingResult<void> quit() override { return asSafari(browser_->quit()); }
    BindingResult<nlohmann::json> doJavascript(std::int64_t w, std::int64_t t, const std::string& source) override {
        return browser_->doJavascript(w, t, source);
    }

private:
    std::shared_ptr<InMemoryBrowser> browser_;
};

} // namespace

InMemoryBrowser::InMemoryBrowser(std::string version) : version_(std::move(version)) {}

std::int64_t InMemoryBrowser::addWindow(ChromiumWindow window) {
    std::lock_guard lock(mutex_);
    // An explicit id raises the counter past it, so later assigned ids don't collide: after adding
    // window 20, the next assigned id is 21.
    if (window.id == 0) window.id = nextWindowID_++;
    else nextWindowID_ = std::max(nextWindowID_, window.id + 1);
    for (auto& tab : window.tabs)
        if (tab.id.empty()) tab.id = std::to_string(nextTabID_++);
    // An unset active index points at the first tab; a window without tabs has none.
    if (window.activeTabIndex == 0 && !window.tabs.empty()) window.activeTabIndex = 1;
    if (window.tabs.empty()) window.activeTabIndex = 0;
    // Appended last, so the window is behind every other.
    windows_.push_back(window);
    return window.id;
}

void InMemoryBrowser::setPage(const std::string& tabID, InMemoryPage page) {
    std::lock_guard lock(mutex_);
    pages_[tabID] = std::move(page);
}

// Works on a copy: places are 1-based from the stored order, each window's title is its active
// tab's, and each tab gets its window id and active flag. None of these are kept current in
// `windows_` itself.
std::vector<ChromiumWindow> InMemoryBrowser::shown() const {
    std::vector<ChromiumWindow> windows = windows_;
    for (std::size_t w = 0; w < windows.size(); ++w) {
        auto& window = windows[w];
        window.index = static_cast<std::int64_t>(w) + 1;
        window.title = windowTitle(window);
        for (std::size_t i = 0; i < window.tabs.size(); ++i) {
            auto& tab = window.tabs[i];
            tab.windowID = window.id;
            tab.index = static_cast<std::int64_t>(i) + 1;
            tab.active = tab.index == window.activeTabIndex;
        }
    }
    return windows;
}

std::vector<ChromiumWindow> InMemoryBrowser::windows() const {
    std::lock_guard lock(mutex_);
    return shown();
}

std::optional<ChromiumWindow> InMemoryBrowser::window(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    // Searches the derived copy so the answer carries places, title and active flags.
    for (auto& window : shown())
        if (window.id == id) return window;
    return std::nullopt;
}

void InMemoryBrowser::setPageScript(PageScript script) {
    std::lock_guard lock(mutex_);
    pageScript_ = std::move(script);
}

void InMemoryBrowser::setJavascriptResponder(JavascriptResponder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void InMemoryBrowser::refuseJavascript(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseJavascript_ = refuse;
}

std::vector<std::string> InMemoryBrowser::executedJavascript() const {
    std::lock_guard lock(mutex_);
    return executed_;
}

int InMemoryBrowser::activationCount() const {
    std::lock_guard lock(mutex_);
    return activations_;
}

bool InMemoryBrowser::quitRequested() const {
    std::lock_guard lock(mutex_);
    return quit_;
}

std::vector<std::string> InMemoryBrowser::processWindowNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& window : windows_)
        names.push_back(window.incognito ? windowTitle(window) + " — Private Browsing" : windowTitle(window));
    return names;
}

ChromiumTab& InMemoryBrowser::addTab(ChromiumWindow& window, std::string title, std::string url) {
    // The tab lives in the window's vector, so the reference lasts only until that vector grows
    // again.
    ChromiumTab& tab = window.tabs.emplace_back();
    tab.id = std::to_string(nextTabID_++);
    tab.title = std::move(title);
    tab.url = std::move(url);
    // The new tab becomes the active one; callers that must keep the old active tab restore it
    // afterwards.
    window.activeTabIndex = static_cast<std::int64_t>(window.tabs.size());
    return tab;
}

std::int64_t InMemoryBrowser::openPrivateWindow() {
    std::lock_guard lock(mutex_);
    ChromiumWindow window;
    window.id = nextWindowID_++;
    window.incognito = true;
    // The tab's empty URL shows as a missing URL in the Safari view.
    addTab(window, "Private Browsing", "");
    // Inserted at the front, like every window a command opens.
    windows_.insert(windows_.begin(), window);
    return window.id;
}

ChromiumWindow* InMemoryBrowser::findWindow(std::int64_t id) {
    for (auto& window : windows_)
        if (window.id == id) return &window;
    return nullptr;
}

ChromiumTab* InMemoryBrowser::findTab(std::string_view id, ChromiumWindow** owner) {
    for (auto& window : windows_) {
        for (auto& tab : window.tabs) {
            if (tab.id == id) {
                // `owner` is written only when the tab is found.
                if (owner) *owner = &window;
                return &tab;
            }
        }
    }
    return nullptr;
}

ChromiumBinding::Result<ChromiumBinding::SnapshotPointer> InMemoryBrowser::snapshot() {
    std::lock_guard lock(mutex_);
    auto look = std::make_shared<ChromiumBrowserSnapshot>();
    // The snapshot holds a copy of the derived windows, so later changes to the browser do not
    // reach it.
    look->windows = shown();
    look->buildIndex();
    return SnapshotPointer(std::move(look));
}

ChromiumBinding::Result<bool> InMemoryBrowser::isLoading(std::string_view tabID) {
    std::lock_guard lock(mutex_);
    // A known tab without a page set by the test counts as loaded.
    if (!findTab(tabID)) return missingTab(tabID);
    const auto page = pages_.find(tabID);
    return page != pages_.end() && page->second.loading;
}

ChromiumBinding::Result<void> InMemoryBrowser::setActiveTabIndex(std::int64_t windowID, std::int64_t index) {
    std::lock_guard lock(mutex_);
    auto* window = findWindow(windowID);
    if (!window) return missingWindow(windowID);
    // Tab places are 1-based, so index 0 or one past the last tab is out of range.
    if (index < 1 || index > static_cast<std::int64_t>(window->tabs.size()))
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::indexOutOfRange, std::to_string(index)});
    window->activeTabIndex = index;
    return {};
}

ChromiumBinding::Result<void> InMemoryBrowser::setWindowIndex(std::int64_t windowID, std::int64_t index) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.id == windowID; });
    if (it == windows_.end()) return missingWindow(windowID);
    // The window is copied out before erasing, and the place is clamped to the remaining list:
    // moving the front window of three to index 9 leaves two others and clamps 9 to 3, the back.
    ChromiumWindow moved = *it;
    windows_.erase(it);
    auto position = std::clamp<std::int64_t>(index, 1, static_cast<std::int64_t>(windows_.size()) + 1);
    windows_.insert(windows_.begin() + (position - 1), std::move(moved));
    return {};
}

ChromiumBinding::Result<void> InMemoryBrowser::setGivenName(std::int64_t windowID, const std::string& name) {
    std::lock_guard lock(mutex_);
    auto* window = findWindow(windowID);
    if (!window) return missingWindow(windowID);
    window->givenName = name;
    return {};
}

ChromiumBinding::Result<void> InMemoryBrowser::setURL(std::string_view tabID, const std::string& url) {
    std::lock_guard lock(mutex_);
    auto* tab = findTab(tabID);
    if (!tab) return missingTab(tabID);
    tab->url = url;
    // Navigating makes the URL the title and drops the page's globals, as a new page would; the
    // rest of the page stays.
    tab->title = url;
    if (auto page = pages_.find(tabID); page != pages_.end()) page->second.globals.clear();
    return {};
}

ChromiumBinding::Result<std::int64_t> InMemoryBrowser::makeWindow(const NewWindowProperties& properties) {
    std::lock_guard lock(mutex_);
    ChromiumWindow window;
    window.id = nextWindowID_++;
    window.incognito = properties.incognito;
    window.givenName = properties.givenName;
    // A new window opens in front with a single new-tab page.
    addTab(window, "New Tab", "chrome://newtab/");
    windows_.insert(windows_.begin(), window);
    return window.id;
}

ChromiumBinding::Result<std::string> InMemoryBrowser::makeTab(std::int64_t windowID) {
    std::lock_guard lock(mutex_);
    auto* window = findWindow(windowID);
    if (!window) return missingWindow(windowID);
    return addTab(*window, "New Tab", "chrome://newtab/").id;
}

ChromiumBinding::Result<void> InMemoryBrowser::closeTab(std::string_view tabID) {
    std::lock_guard lock(mutex_);
    ChromiumWindow* window = nullptr;
    if (!findTab(tabID, &window)) return missingTab(tabID);
    // The tab is looked up again in its window to learn its 1-based place.
    auto it = std::find_if(window->tabs.begin(), window->tabs.end(), [&](const auto& t) { return t.id == tabID; });
    auto index = static_cast<std::int64_t>(it - window->tabs.begin()) + 1;
    if (auto page = pages_.find(tabID); page != pages_.end()) pages_.erase(page);
    window->tabs.erase(it);
    // Closing a window's last tab closes the window; `closeWindow` locks the mutex again, which
    // the recursive mutex allows.
    if (window->tabs.empty()) return closeWindow(window->id);
    // The active index moves down when a tab before it closed or when it now points past the end:
    // with three tabs and the third active, closing the second or the third both leave the second
    // active, while closing the second with the first active leaves the first.
    if (window->activeTabIndex > index || window->activeTabIndex > static_cast<std::int64_t>(window->tabs.size()))
        --window->activeTabIndex;
    return {};
}

ChromiumBinding::Result<void> InMemoryBrowser::closeWindow(std::int64_t windowID) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.id == windowID; });
    if (it == windows_.end()) return missingWindow(windowID);
    // The window's tabs take their pages with them.
    for (const auto& tab : it->tabs) pages_.erase(tab.id);
    windows_.erase(it);
    return {};
}
ChromiumBinding::Result<void> InMemoryBrowser::activate() {
    std::lock_guard lock(mutex_);
    ++activations_;
    return {};
}

ChromiumBinding::Result<void> InMemoryBrowser::quit() {
    std::lock_guard lock(mutex_);
    quit_ = true;
    return {};
}

nlohmann::json InMemoryBrowser::runJavascript(const ChromiumTab& tab, const std::string& source) {
    // A page's text asked for with a bound: the text, cut to the bound's
    // length (in bytes here, where a page counts UTF-16 units).
    static constexpr std::string_view bounded = "(t => typeof t === 'string' && t.length > ";
    static constexpr std::string_view applied = " : t)(";
    // The bounded wrapper reads as `(t => typeof t === 'string' && t.length > N ? ... : t)(expr)`:
    // `stoul` reads N from the digits after the prefix, the inner expression is answered on its
    // own, and a longer string is cut to N bytes.
    if (const auto at = source.find(applied); source.starts_with(bounded) && at != std::string::npos && source.ends_with(")")) {
        const std::size_t units = std::stoul(source.substr(bounded.size()));
        const std::size_t start = at + applied.size();
        // The inner expression is the text after the wrapper's call opening, minus the closing
        // parenthesis.
        nlohmann::json value = runJavascript(tab, source.substr(start, source.size() - start - 1));
        if (value.is_string() && value.get_ref<const std::string&>().size() > units) {
            value = value.get_ref<const std::string&>().substr(0, units);
        }
        return value;
    }
    // A tab without a page gets a default one here: loaded, "complete" and nothing selected.
    InMemoryPage& page = pages_[tab.id];
    // The run's JavaScript file: it marks the page alive, then stores the
    // page function's value under its result global.
    if (source.starts_with("window.") && source.find(" = \"alive\";") != std::string::npos) {
        std::string canary = between(source, "window.", " = \"alive\";");
        std::string result = between(source, "window.", " = (res === undefined", source.find(".then(res =>"));
        std::string marker = between(source, "? [\"", "\"]");
        page.globals[canary] = "alive";
        InMemoryPageOutcome outcome;
        // Without a page script the outcome stays `returnsNothing`, so the result is the marker.
        if (pageScript_) outcome = pageScript_(tab, page, source);
        switch (outcome.kind) {
        case InMemoryPageOutcome::Kind::returns:
            // A returned null stores the marker, as undefined or null does.
            if (!outcome.value.is_null()) {
                nlohmann::json texts = nlohmann::json::array();
                flatten(outcome.value, texts);
                page.globals[result] = texts;
                break;
            }
            [[fallthrough]];
        case InMemoryPageOutcome::Kind::returnsNothing: page.globals[result] = nlohmann::json::array({marker}); break;
        case InMemoryPageOutcome::Kind::neverFinishes: break;
        // Navigating away clears every global, the canary included, so polling finds nothing
        // alive.
        case InMemoryPageOutcome::Kind::navigatesAway: page.globals.clear(); break;
        }
        // The run itself answers nothing; its result is only read back through the globals.
        return nullptr;
    }
    // The string read `'' + window.x`: a missing global answers "undefined", and a non-string
    // value answers its JSON text.
    if (source.starts_with("'' + window.")) {
        auto it = page.globals.find(source.substr(std::string("'' + window.").size()));
        if (it == page.globals.end()) return "undefined";
        return it->second.is_string() ? it->second : nlohmann::json(it->second.dump());
    }
    if (source.starts_with("window.") && source.ends_with(" || -1")) {
        // The name lies between the 7-character prefix and the 6-character suffix, so `window.r ||
        // -1` reads "r"; a missing global answers -1 and a present one is returned as stored.
        std::string name = source.substr(7, source.size() - 7 - 6);
        auto it = page.globals.find(name);
        return it == page.globals.end() ? nlohmann::json(-1) : it->second;
    }
    if (source.starts_with("delete window.")) {
        page.globals.erase(source.substr(std::string("delete window.").size()));
        // Deleting answers true whether or not the global existed.
        return true;
    }
    if (source == "document.readyState") return page.readyState;
    if (source == "window.getSelection().toString()") return page.selectionText;
    // Any other selection expression answers the selection's HTML; the exact text check above must
    // stay first or it would be caught here.
    if (source.find("window.getSelection()") != std::string::npos) return page.selectionHTML;
    if (source == "document.documentElement.outerHTML") return page.html;
    if (source == "document.body.innerText") return page.text;
    // A user-agent query answers only the version string given to the constructor.
    if (source.find("navigator.userAgent") != std::string::npos) return version_;
    if (responder_) {
        // The responder comes last; no responder or no answer from it gives null.
        if (auto answer = responder_(tab, page, source)) return *answer;
    }
    return nullptr;
}

bool InMemoryBrowser::acceptsJavascript(const std::string& source) {
    // Every source is recorded, refused ones too, so `executedJavascript` shows what scripts
    // tried.
    executed_.push_back(source);
    return !refuseJavascript_;
}

ChromiumBinding::Result<nlohmann::json> InMemoryBrowser::executeJavascript(std::string_view tabID,
                                                                          const std::string& source) {
    std::lock_guard lock(mutex_);
    auto* tab = findTab(tabID);
    if (!tab) return missingTab(tabID);
    if (!acceptsJavascript(source))
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::protocolError, javascriptRefusal});
    return runJavascript(*tab, source);
}

BindingResult<std::vector<SafariWindow>> InMemoryBrowser::safariWindows() {
    std::lock_guard lock(mutex_);
    std::vector<SafariWindow> result;
    for (const auto& window : windows_) {
        // Tabless windows are left out, so Safari sees only windows with tabs.
        if (window.tabs.empty()) continue;  // developer tools
        SafariWindow w;
        w.id = window.id;
        w.name = windowTitle(window);
        w.visible = window.visible;
        // The stored active index is passed on as it is, without the clamping that picks the
        // window's name.
        w.currentTabIndex = window.activeTabIndex;
        for (const auto& tab : window.tabs)
            w.tabs.push_back({tab.title, tab.url.empty() ? std::nullopt : std::optional<std::string>(tab.url)});
        result.push_back(std::move(w));
    }
    return result;
}

BindingResult<void> InMemoryBrowser::setCurrentTab(std::int64_t windowID, std::int64_t tabIndex) {
    return asSafari(setActiveTabIndex(windowID, tabIndex));
}

BindingResult<void> InMemoryBrowser::setTabURL(std::int64_t windowID, std::int64_t tabIndex, const std::string& url) {
    std::lock_guard lock(mutex_);
    auto* window = findWindow(windowID);
    if (!window) return missingSafariWindow(windowID);
    // Safari addresses tabs by 1-based place; a place outside the window is a "can't get" error,
    // not a missing-tab one.
    if (tabIndex < 1 || tabIndex > static_cast<std::int64_t>(window->tabs.size()))
        return bindingError(ScriptErrorNumber::cantGet, "Can’t get tab " + std::to_string(tabIndex) + ".");
    // `setURL` locks the mutex again, which the recursive mutex allows.
    return asSafari(setURL(window->tabs[static_cast<std::size_t>(tabIndex - 1)].id, url));
}

BindingResult<std::int64_t> InMemoryBrowser::makeDocument(const std::optional<std::string>& url) {
    std::lock_guard lock(mutex_);
    ChromiumWindow window;
    window.id = nextWindowID_++;
    // Without a URL the new window shows a start page with an empty URL; with one, the URL is both
    // title and address.
    addTab(window, url.value_or("Start Page"), url.value_or(""));
    windows_.insert(windows_.begin(), window);
    return window.id;
}

BindingResult<std::int64_t> InMemoryBrowser::makeSafariTab(std::int64_t windowID) {
    std::lock_guard lock(mutex_);
    auto* window = findWindow(windowID);
    if (!window) return missingSafariWindow(windowID);
    // A Safari tab opens behind the current one: the active index is restored and the answer is
    // the new tab's place, the last.
    const std::int64_t active = window->activeTabIndex;
    addTab(*window, "Start Page", "");
    window->activeTabIndex = active;
    return static_cast<std::int64_t>(window->tabs.size());
}

BindingResult<void> InMemoryBrowser::closeTab(std::int64_t windowID, std::int64_t tabIndex) {
    std::lock_guard lock(mutex_);
    auto* window = findWindow(windowID);
    if (!window) return missingSafariWindow(windowID);
    if (tabIndex < 1 || tabIndex > static_cast<std::int64_t>(window->tabs.size()))
        return bindingError(ScriptErrorNumber::cantGet, "Can’t get tab " + std::to_string(tabIndex) + ".");
    // Closing through the Chromium command means closing a last tab also closes its window.
    return asSafari(closeTab(window->tabs[static_cast<std::size_t>(tabIndex - 1)].id));
}

BindingResult<nlohmann::json> InMemoryBrowser::doJavascript(std::int64_t windowID, std::int64_t tabIndex,
                                                            const std::string& source) {
    std::lock_guard lock(mutex_);
    auto* window = findWindow(windowID);
    if (!window) return missingSafariWindow(windowID);
    if (tabIndex < 1 || tabIndex > static_cast<std::int64_t>(window->tabs.size()))
        return bindingError(ScriptErrorNumber::cantGet, "Can’t get tab " + std::to_string(tabIndex) + ".");
    // A refusal reaches Safari scripts as a foreign error with the same text; the source is still
    // recorded.
    if (!acceptsJavascript(source)) return bindingError(ScriptErrorNumber::foreign, javascriptRefusal);
    return runJavascript(window->tabs[static_cast<std::size_t>(tabIndex - 1)], source);
}

std::shared_ptr<SafariBrowser> safariView(std::shared_ptr<InMemoryBrowser> browser) {
    // Each call makes a new view over the same browser.
    return std::make_shared<InMemorySafari>(std::move(browser));
}

} // namespace navorel
