#pragma once

#include <chrono>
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
    Kind kind;
    std::string detail;  // the browser's name, or what went wrong
    std::chrono::milliseconds limit{};  // the limit a browser that is not answering let pass

    std::string message() const;
};

} // namespace navorel
