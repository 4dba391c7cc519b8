#pragma once

#include "DevTools/DevToolsActivePort.h"

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// A Chromium-family browser started by us with a loopback debugging port and
// a profile folder of our own.
class ChromiumProcess {
public:
    struct Options {
        std::filesystem::path executable;
        std::filesystem::path userDataDir;
        // Whether a program is a browser of this kind, to judge whether the
        // process a profile folder's lock names still holds it (a process id
        // outlives its browser and may name any program later); empty: only
        // `executable` itself is.
        std::function<bool(const std::filesystem::path&)> isBrowserProgram;
        bool headless = false;
        // Switches background traffic (updates, sync, component downloads)
        // off: right for test browsers, wrong for one a person browses with.
        bool quiet = true;
        // Ties the browser's life to ours (tests): killed when we die.
        bool dieWithParent = false;
        std::vector<std::string> extraArguments;
        // Variables set (or replaced) in the browser's environment.
        std::vector<std::pair<std::string, std::string>> environment;
        std::chrono::milliseconds startTimeout = std::chrono::seconds(20);
        // Where the browser's standard output and error are appended; none:
        // nowhere.
        std::optional<std::filesystem::path> outputFile;
    };

    // Starts the browser in its own process group and waits for its
    // DevToolsActivePort file. A browser whose temporary folder ($TMPDIR, of
    // `environment` or ours) is too deep for its single-instance socket, is
    // missing or cannot be written in gets one of its own instead (see
    // `temporaryFolder()`). A browser that already holds the profile
    // folder and answers on the port its file names is used instead: the
    // answer then has its endpoint but no process of ours (`pid()` is -1, and
    // `terminate()` leaves it alone). One that holds the folder without
    // answering is an error; the lock and port file of one that is gone (its
    // process ended, or now runs some other program) are cleaned away.
    static std::expected<ChromiumProcess, std::string> start(const Options& options);

    ChromiumProcess(ChromiumProcess&& other) noexcept;
    ChromiumProcess& operator=(ChromiumProcess&& other) noexcept;
    ChromiumProcess(const ChromiumProcess&) = delete;
    ChromiumProcess& operator=(const ChromiumProcess&) = delete;
    // Leaves the browser running unless `terminate()` was asked for; tests
    // use `TestBrowser`, which stops it.
    ~ChromiumProcess() = default;

    // -1 when `start` found a browser already running in the folder.
    pid_t pid() const { return pid_; }
    const DevToolsEndpoint& endpoint() const { return endpoint_; }
    const std::filesystem::path& userDataDir() const { return userDataDir_; }
    // The temporary folder made for the browser because its own did not
    // serve it; empty when it kept its own. It must stay while the browser runs
    // and go once it has ended: `terminate()` removes it, and whoever leaves
    // the browser running takes that over.
    const std::filesystem::path& temporaryFolder() const { return temporaryFolder_; }

    // Stops the whole process group, reaps the browser and removes its
    // temporary folder, if it got one.
    void terminate();

    // The arguments every browser we start gets: quiet, loopback-only, no
    // background traffic, port chosen by the browser.
    static std::vector<std::string> standardArguments(const Options& options);

private:
    ChromiumProcess(pid_t pid, DevToolsEndpoint endpoint, std::filesystem::path userDataDir,
                    std::filesystem::path temporaryFolder = {})
        : pid_(pid),
          endpoint_(std::move(endpoint)),
          userDataDir_(std::move(userDataDir)),
          temporaryFolder_(std::move(temporaryFolder)) {}

    pid_t pid_ = -1;
    DevToolsEndpoint endpoint_;
    std::filesystem::path userDataDir_;
    std::filesystem::path temporaryFolder_;
};

} // namespace navorel
