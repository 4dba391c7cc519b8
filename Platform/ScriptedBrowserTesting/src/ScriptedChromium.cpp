/*
 * Starts a real headless Chromium for tests and wires it into the script interpreter. `start`
 * launches the browser, writes its process and user-data folder into a `BrowserMachine` so the
 * locator finds it, builds the registry with a launcher that refuses to start any browser, binds
 * the Chromium commands into an interpreter host, and opens a DevTools connection of its own.
 * Reads of the browser's own view (`pageTabs`, `openPage`) go through that raw connection, while
 * `model`, `tabShowing` and `evaluate` go through the registry the scripts use.
 */
#include "ScriptedBrowserTesting/ScriptedChromium.h"

#include "ChromiumBinding/LiveChromiumBindings.h"
#include "ChromiumBrowser/ChromiumBrowserAccess.h"
#include "ChromiumBrowser/ChromiumBrowserLocator.h"
#include "ScriptInterpreter/InterpreterScriptHost.h"


namespace navorel::testing {

namespace {

// The test's browser is the only one; nothing else may be started for it.
std::expected<DevToolsEndpoint, std::string> refusingLauncher(const ChromiumBrowserAccess::LaunchRequest&) {
    // Any attempt to launch a browser fails with this message, so scripts only ever reach the
    // running test browser.
    return std::unexpected("no browser is started here");
}

} // namespace

std::expected<std::unique_ptr<ScriptedChromium>, std::string> ScriptedChromium::start() {
    auto started = TestBrowser::start();
    if (!started) return std::unexpected(started.error());

    std::unique_ptr<ScriptedChromium> chromium(new ScriptedChromium);
    chromium->browser_ = std::move(*started);
    // The process entry is written before the locator is built from the machine's host, so the
    // locator can find the browser.
    chromium->machine_.addRunningChromium(chromium->browser_->pid(), chromium->browser_->userDataDir());
    chromium->registry_ = std::make_shared<ChromiumBrowserRegistry>(
        ChromiumBrowserAccess(ChromiumBrowserLocator(chromium->machine_.host()), refusingLauncher));
    auto applications = std::make_shared<ScriptApplications>();
    addChromiumBindings(*applications, chromium->registry_);
    chromium->scriptHost_ = std::make_shared<InterpreterScriptHost>(
        InterpreterScriptHost::Configuration{applications, std::make_shared<LiveScriptClock>(), {}});

    auto connected = chromium->browser_->connect();
    // A failed connection fails `start`.
    if (!connected) return std::unexpected("no DevTools connection: " + connected.error().message);
    chromium->raw_ = *connected;

    // The browser's first tab may still be on its way to its start page, and
    // shows its title a moment after its address.
    eventually([&] {
        const auto tabs = chromium->pageTabs();
        // The result of waiting is not checked, so `start` returns the browser even if the first
        // tab never settles.
        return !tabs.empty() && std::ranges::none_of(tabs, [](const PageTab& tab) { return tab.first.empty() || tab.second.empty(); });
    });
    return chromium;
}

ScriptedChromium::~ScriptedChromium() = default;

std::shared_ptr<ChromiumBrowser> ScriptedChromium::model() const {
    auto browser = registry_->browser(bundleIdentifier);
    // Null when the registry does not find the browser under the bundle identifier.
    return browser ? *browser : nullptr;
}

std::multiset<ScriptedChromium::PageTab> ScriptedChromium::pageTabs() const {
    std::multiset<PageTab> tabs;
    auto answer = raw_->call("Target.getTargets");
    // A failed call answers an empty set; only targets of type "page" count, so other targets are
    // left out.
    if (!answer) return tabs;
    for (const auto& target : answer->at("targetInfos")) {
        if (target.at("type") == "page") tabs.insert({target.at("title").get<std::string>(), target.at("url").get<std::string>()});
    }
    return tabs;
}

std::string ScriptedChromium::openPage(const std::string& url, const std::string& title) {
    if (!raw_->call("Target.createTarget", {{"url", url}})) return {};
    // Waits until the browser lists a page tab with exactly this title and URL.
    if (!eventually([&] { return pageTabs().contains({title, url}); })) return {};
    // The title is parsed before the body: a test acts on the page once the
    // whole document is there (its subresources may still load).
    std::string tab;
    const bool parsed = eventually([&] {
        // The script identifier is looked up until the model shows a tab at the URL, then kept for
        // the later polls.
        if (tab.empty()) tab = tabShowing(url);
        if (tab.empty()) return false;
        auto state = evaluate(tab, "document.readyState");
        // "interactive" and "complete" both mean the document is parsed; a failed evaluation
        // counts as not yet.
        return state && *state != "loading";
    });
    return parsed ? tab : std::string();
}

std::string ScriptedChromium::tabShowing(const std::string& url) const {
    auto browser = model();
    if (!browser) return {};
    auto snapshot = browser->snapshot();
    if (!snapshot) return {};
    for (const auto& window : (*snapshot)->windows)
        for (const auto& tab : window.tabs)
            if (tab.url == url) return tab.id;
    return {};
}

std::expected<nlohmann::json, std::string> ScriptedChromium::evaluate(const std::string& tabID, const std::string& source) const {
    auto browser = model();
    if (!browser) return std::unexpected("the browser is not reachable");
    auto answer = browser->executeJavascript(tabID, source);
    // Errors come back as their message text.
    if (!answer) return std::unexpected(answer.error().message());
    return *answer;
}

} // namespace navorel::testing
