#pragma once

#include "ChromiumBrowser/ChromiumBrowser.h"
#include "ChromiumBrowser/ChromiumBrowserAccess.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace navorel {

// The application's browsers by bundle identifier: one DevTools connection
// each, kept open across script runs and opened again when it closed. The
// model of a browser outlives its connections, so the tab identifiers,
// window order and given names it keeps stay valid while the same browser
// process runs.
class ChromiumBrowserRegistry {
public:
    // Connects to the endpoint within the time limit.
    using Connector = std::function<std::expected<std::shared_ptr<DevToolsConnection>, DevToolsError>(
        const DevToolsEndpoint&, std::chrono::milliseconds)>;

    static std::expected<std::shared_ptr<DevToolsConnection>, DevToolsError> connectLoopback(const DevToolsEndpoint& endpoint,
                                                                                             std::chrono::milliseconds limit);

    explicit ChromiumBrowserRegistry(ChromiumBrowserAccess access, Connector connector = connectLoopback,
                                     ChromiumBrowser::Options options = {})
        : access_(std::move(access)), connector_(std::move(connector)), options_(options) {}

    // The connected browser, starting it when it is installed and not running.
    // A browser that does not answer its connection or its first call within
    // the call limit fails with `notAnswering`.
    std::expected<std::shared_ptr<ChromiumBrowser>, BrowserAccessError> browser(std::string_view bundleIdentifier);

    // Starts on the first look of a run (see `ChromiumBrowser::lookAhead`)
    // when the browser is connected already; it neither finds, starts nor
    // waits for a browser.
    std::shared_ptr<void> lookAhead(std::string_view bundleIdentifier);

private:
    struct Entry {
        std::mutex mutex;  // one connection attempt at a time per browser
        std::shared_ptr<ChromiumBrowser> browser;
    };

    ChromiumBrowserAccess access_;
    Connector connector_;
    ChromiumBrowser::Options options_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Entry>, std::less<>> entries_;
};

// The process's browsers. The test value finds nothing installed and
// nothing running, so no test reaches a real browser by accident.
struct ChromiumBrowserRegistryKey {
    using Value = std::shared_ptr<ChromiumBrowserRegistry>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
