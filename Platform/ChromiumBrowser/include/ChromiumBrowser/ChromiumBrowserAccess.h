#pragma once

#include "ChromiumBrowser/BrowserAccessError.h"
#include "ChromiumBrowser/ChromiumBrowserLocator.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Finds the DevTools endpoint of a supported browser, starting the browser
// when it is installed but not running, as telling an application starts it.
class ChromiumBrowserAccess {
public:
    struct LaunchRequest {
        std::filesystem::path executable;
        std::filesystem::path userDataDir;
        bool headless = false;
        // The browser's output is appended here; none: it goes nowhere.
        std::optional<std::filesystem::path> logFile;
        // Whether a program is a browser of this kind (see
        // `ChromiumProcess::Options::isBrowserProgram`).
        std::function<bool(const std::filesystem::path&)> isBrowserProgram;
    };
    using Launcher = std::function<std::expected<DevToolsEndpoint, std::string>(const LaunchRequest&)>;

    // Starts the browser in a process group of its own. A visible browser
    // outlives us (the person may be using it); a headless one, which nobody
    // sees, ends with `endHeadlessBrowsersWeStarted`. A temporary folder
    // made for the browser (its own was too long for its socket) goes when
    // the browser ends while we run, and a headless one's when we end.
    static std::expected<DevToolsEndpoint, std::string> launchProcess(const LaunchRequest& request);

    // Asks every headless browser that `launchProcess` started and that still
    // runs to quit. Called once when the application quits.
    static void endHeadlessBrowsersWeStarted();

    explicit ChromiumBrowserAccess(ChromiumBrowserLocator locator, Launcher launcher = launchProcess)
        : locator_(std::move(locator)), launcher_(std::move(launcher)) {}

    const ChromiumBrowserLocator& locator() const { return locator_; }

    // A running instance with a port that answers wins; a running instance
    // without one cannot be controlled; an installed browser is started with
    // a profile folder of our own, headless when there is no display.
    std::expected<DevToolsEndpoint, BrowserAccessError> endpoint(std::string_view bundleIdentifier) const;

private:
    // Among instances with a port that answers: the one owning the window in
    // front, then one with a window, then the one in our own profile folder,
    // then the oldest (lowest process id).
    const RunningChromiumBrowser* preferredInstance(const std::vector<RunningChromiumBrowser>& running,
                                                    const std::filesystem::path& ownProfile) const;

    ChromiumBrowserLocator locator_;
    Launcher launcher_;
};

} // namespace navorel
