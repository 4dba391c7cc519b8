#pragma once

#include "DevTools/ChromiumProcess.h"
#include "DevTools/DevToolsConnection.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace navorel {

// A private headless Chromium for one test binary: its own temporary profile
// and config folder, loopback debugging port, stopped (with its whole process
// group) when this object goes away or the test process dies.
class TestBrowser {
public:
    // The Debian Chromium binary; none when it is not installed.
    static std::optional<std::filesystem::path> chromiumExecutable();

    static std::expected<std::unique_ptr<TestBrowser>, std::string> start();
    ~TestBrowser();

    const DevToolsEndpoint& endpoint() const { return process_.endpoint(); }
    const std::filesystem::path& userDataDir() const { return process_.userDataDir(); }
    pid_t pid() const { return process_.pid(); }

    // A new connection to the browser endpoint.
    std::expected<std::shared_ptr<DevToolsConnection>, DevToolsError> connect() const;

    // Stops the browser now (tests of a browser going away).
    void stop();

private:
    TestBrowser(ChromiumProcess process, std::filesystem::path root) : process_(std::move(process)), root_(std::move(root)) {}
    ChromiumProcess process_;
    std::filesystem::path root_;
};

} // namespace navorel
