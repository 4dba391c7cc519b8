#pragma once

#include <string>

namespace navorel {

// Why a command or read against a connected browser failed.
struct ChromiumBrowserError {
    enum class Kind {
        browserGone,          // the connection to the browser closed (it quit or crashed)
        tabNotFound,          // no open tab has the identifier (closed meanwhile)
        windowNotFound,       // no open window has the identifier
        indexOutOfRange,      // no tab or window at that position
        navigatedAway,        // the page was replaced while the JavaScript ran
        javascriptException,  // the JavaScript threw; detail holds the exception's text
        timedOut,             // the browser did not answer in time; detail says so, naming it
        protocolError,        // the browser refused the command; detail holds its message
    };
    Kind kind;
    std::string detail;

    std::string message() const;
};

} // namespace navorel
