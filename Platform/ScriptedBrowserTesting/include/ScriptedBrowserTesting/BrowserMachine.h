#pragma once

#include "ChromiumBrowser/ChromiumBrowserLocator.h"

#include <sys/types.h>

#include <filesystem>

namespace navorel::testing {

// A machine for browser discovery on which nothing is installed and only the
// Chromium processes a test adds run.
class BrowserMachine {
public:
    BrowserMachine();
    ~BrowserMachine();
    BrowserMachine(const BrowserMachine&) = delete;
    BrowserMachine& operator=(const BrowserMachine&) = delete;

    void addRunningChromium(pid_t pid, const std::filesystem::path& userDataDir) const;
    // Every port that a DevToolsActivePort names answers or not as a
    // loopback connection does.
    BrowserHost host() const;

    std::filesystem::path root;
};

} // namespace navorel::testing
