#pragma once

#include "BrowserTesting/TestBrowser.h"
#include "ChromiumBrowser/ChromiumBrowser.h"
#include "ChromiumBrowser/ChromiumBrowserRegistry.h"
#include "DevTools/DevToolsConnection.h"
#include "ScriptHost/ScriptHost.h"
#include "ScriptedBrowserTesting/BrowserMachine.h"
#include "TestSupport/Eventually.h"

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace navorel::testing {

// A private headless Chromium that scripts address as
// "org.chromium.chromium", run by the interpreter through the DevTools
// binding, for tests of actions against a real browser. Start one per test
// binary (each test runs in a process of its own) and hand `scriptHost()` to
// the code under test, e.g. with `DependencyOverride<ScriptHostKey>`.
class ScriptedChromium {
public:
    static constexpr const char* bundleIdentifier = "org.chromium.chromium";

    static std::expected<std::unique_ptr<ScriptedChromium>, std::string> start();
    ~ScriptedChromium();

    TestBrowser& browser() { return *browser_; }
    // A connection of the test's own, for looking at the browser as it sees itself.
    const std::shared_ptr<DevToolsConnection>& raw() const { return raw_; }
    // The model scripts see: windows, tabs and their identifiers.
    std::shared_ptr<ChromiumBrowser> model() const;
    // The interpreter with this browser bound.
    const std::shared_ptr<ScriptHost>& scriptHost() const { return scriptHost_; }

    using PageTab = std::pair<std::string, std::string>;  // title, URL
    // The page tabs as the browser itself lists them.
    std::multiset<PageTab> pageTabs() const;

    // Opens `url` in a new tab and waits until the browser shows `title` for
    // it and its document is parsed; answers the tab's identifier as scripts
    // see it (empty on failure).
    std::string openPage(const std::string& url, const std::string& title);

    // The tab's identifier as scripts see it, for a page the test opened by address.
    std::string tabShowing(const std::string& url) const;

    // Evaluates JavaScript in the tab (by its script identifier), outside any script run.
    std::expected<nlohmann::json, std::string> evaluate(const std::string& tabID, const std::string& source) const;

private:
    ScriptedChromium() = default;

    std::unique_ptr<TestBrowser> browser_;
    BrowserMachine machine_;
    std::shared_ptr<ChromiumBrowserRegistry> registry_;
    std::shared_ptr<DevToolsConnection> raw_;
    std::shared_ptr<ScriptHost> scriptHost_;
};

} // namespace navorel::testing
