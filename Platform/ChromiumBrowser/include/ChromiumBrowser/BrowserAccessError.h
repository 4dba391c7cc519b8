#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace navorel {

// Why a Chromium-family browser cannot be reached over DevTools.
struct BrowserAccessError {
    enum class Kind {
        // Not installed, or not a Chromium-family browser at all (the
        // interpreter answers as for a missing application, -1728).
        notInstalled,
        // Running, but without a debugging port that answers: it cannot be
        // controlled until it is started with one (the interpreter answers as
        // a browser refusing JavaScript from Apple Events).
        runningWithoutDebuggingPort,
        // Installed and not running, and starting it failed.
        launchFailed,
        // A debugging port answered but the DevTools connection failed.
        connectFailed,
        // The browser took its connection but did not answer it, or its
        // first call, within the limit: stopped or hung.
        notAnswering,
    };
    // A running browser, as an error about it names it.
    struct Instance {
        pid_t pid = 0;
        std::filesystem::path profileFolder;
        // Whether that folder is one the application starts its browsers in:
        // there the browser is the application's own to start, with a port.
        bool isOwnProfile = false;
    };

    Kind kind;
    std::string detail;  // the browser's name, or what went wrong
    std::chrono::milliseconds limit{};  // the limit a browser that is not answering let pass
    // Of `runningWithoutDebuggingPort`: the browser that runs without one.
    Instance instance{};

    std::string message() const;
};

} // namespace navorel
