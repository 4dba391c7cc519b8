#include "ChromiumBrowser/BrowserAccessError.h"

#include "Localization/Localization.h"

#include <initializer_list>
#include <sstream>

namespace navorel {

namespace {
// Each placeholder in turn; what a detail holds is never searched again.
std::string withDetails(const std::string& text, std::initializer_list<std::string> details) {
    std::string out;
    std::size_t from = 0;
    for (const std::string& detail : details) {
        const auto at = text.find("%@", from);
        if (at == std::string::npos) break;
        out.append(text, from, at - from);
        out += detail;
        from = at + 2;
    }
    out.append(text, from);
    return out;
}
} // namespace

std::string BrowserAccessError::message() const {
    switch (kind) {
    case Kind::notInstalled:
        return withDetails(localized("error.BrowserAccessError.notInstalled", "%@ is not installed.",
                                     "A browser that Navorel should control is not installed; %@ is its name."),
                           {detail});
    case Kind::runningWithoutDebuggingPort:
        // In the application's own folder it is the browser the application
        // would start: quitting it is all it takes. Elsewhere it may be a
        // person's everyday browser, which needs a folder of its own for a port.
        if (instance.isOwnProfile) {
            return withDetails(localized("error.BrowserAccessError.runningWithoutDebuggingPortInOwnProfile",
                                         "%@ (process %@) is running in Navorel's own profile folder %@ without a "
                                         "remote-debugging port, so Navorel cannot control it. Quit it, so that "
                                         "Navorel can start it with one.",
                                         "A browser holds the profile folder where Navorel starts it, but without the "
                                         "remote-debugging port Navorel needs; the first %@ is its name, the second "
                                         "its process number, the third the folder."),
                               {detail, std::to_string(instance.pid), instance.profileFolder.string()});
        }
        return withDetails(localized("error.BrowserAccessError.runningWithoutDebuggingPort",
                                     "%@ (process %@, profile folder %@) is running without a remote-debugging port, "
                                     "so Navorel cannot control it. Quit it, or start it with its own --user-data-dir "
                                     "and --remote-debugging-port.",
                                     "A browser runs without the remote-debugging port Navorel needs; the first %@ is "
                                     "its name, the second its process number, the third its profile folder. Keep the "
                                     "command-line switches verbatim."),
                           {detail, std::to_string(instance.pid), instance.profileFolder.string()});
    case Kind::launchFailed:
        return withDetails(localized("error.BrowserAccessError.launchFailed", "The browser could not be started: %@",
                                     "Starting a browser failed; %@ is the reason."),
                           {detail});
    case Kind::connectFailed:
        return withDetails(localized("error.BrowserAccessError.connectFailed",
                                     "The browser's debugging port did not accept Navorel: %@",
                                     "Connecting to a browser's remote-debugging port failed; %@ is the reason."),
                           {detail});
    case Kind::notAnswering: {
        std::ostringstream seconds;
        seconds << std::chrono::duration<double>(limit).count();
        return withDetails(localized("error.BrowserAccessError.notAnswering", "%@ did not answer within %@ seconds.",
                                     "A running browser did not answer Navorel; the first %@ names the browser, the "
                                     "second is a number."),
                           {detail, seconds.str()});
    }
    }
    return detail;
}

} // namespace navorel
