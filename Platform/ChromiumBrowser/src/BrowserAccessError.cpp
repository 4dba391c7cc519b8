#include "ChromiumBrowser/BrowserAccessError.h"

#include "Localization/Localization.h"

#include <sstream>

namespace navorel {

namespace {
std::string withDetail(std::string text, const std::string& detail) {
    auto at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, detail);
    return text;
}
} // namespace

std::string BrowserAccessError::message() const {
    switch (kind) {
    case Kind::notInstalled:
        return withDetail(localized("error.BrowserAccessError.notInstalled", "%@ is not installed.",
                                    "A browser that Navorel should control is not installed; %@ is its name."),
                          detail);
    case Kind::runningWithoutDebuggingPort:
        return withDetail(
            localized("error.BrowserAccessError.runningWithoutDebuggingPort",
                      "%@ is running without a remote-debugging port, so Navorel cannot control it. Quit it, or start "
                      "it with its own --user-data-dir and --remote-debugging-port.",
                      "A browser runs without the remote-debugging port Navorel needs; %@ is its name. Keep the "
                      "command-line switches verbatim."),
            detail);
    case Kind::launchFailed:
        return withDetail(localized("error.BrowserAccessError.launchFailed", "The browser could not be started: %@",
                                    "Starting a browser failed; %@ is the reason."),
                          detail);
    case Kind::connectFailed:
        return withDetail(localized("error.BrowserAccessError.connectFailed",
                                    "The browser's debugging port did not accept Navorel: %@",
                                    "Connecting to a browser's remote-debugging port failed; %@ is the reason."),
                          detail);
    case Kind::notAnswering: {
        std::ostringstream seconds;
        seconds << std::chrono::duration<double>(limit).count();
        return withDetail(withDetail(localized("error.BrowserAccessError.notAnswering", "%@ did not answer within %@ seconds.",
                                               "A running browser did not answer Navorel; the first %@ names the browser, "
                                               "the second is a number."),
                                     detail),
                          seconds.str());
    }
    }
    return detail;
}

} // namespace navorel
