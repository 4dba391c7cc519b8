/*
 * Turns an access error into a localized sentence for the person. Each kind picks a localization
 * key, a default English text and a note for translators. The `%@` placeholders are filled in
 * order from `detail`, the instance's process id and folder, or the limit in seconds. For a
 * browser running without a port, whether its folder is the application's own chooses between two
 * texts.
 */
#include "ChromiumBrowser/BrowserAccessError.h"

#include "Localization/Localization.h"

#include <sstream>

namespace navorel {

std::string BrowserAccessError::message() const {
    switch (kind) {
    case Kind::notInstalled:
        // Here `detail` is the browser's name.
        return withPlaceholdersFilled(localized("error.BrowserAccessError.notInstalled", "%@ is not installed.",
                                     "A browser that Navorel should control is not installed; %@ is its name."),
                           {detail});
    case Kind::runningWithoutDebuggingPort:
        // In the application's own folder it is the browser the application
        // would start: quitting it is all it takes. Elsewhere it may be a
        // person's everyday browser, which needs a folder of its own for a port.
        if (instance.isOwnProfile) {
            // The placeholders in order: the name, the process id, the folder.
            return withPlaceholdersFilled(localized("error.BrowserAccessError.runningWithoutDebuggingPortInOwnProfile",
                                         "%@ (process %@) is running in Navorel's own profile folder %@ without a "
                                         "remote-debugging port, so Navorel cannot control it. Quit it, so that "
                                         "Navorel can start it with one.",
                                         "A browser holds the profile folder where Navorel starts it, but without the "
                                         "remote-debugging port Navorel needs; the first %@ is its name, the second "
                                         "its process number, the third the folder."),
                               {detail, std::to_string(instance.pid), instance.profileFolder.string()});
        }
        return withPlaceholdersFilled(localized("error.BrowserAccessError.runningWithoutDebuggingPort",
                                     "%@ (process %@, profile folder %@) is running without a remote-debugging port, "
                                     "so Navorel cannot control it. Quit it, or start it with its own --user-data-dir "
                                     "and --remote-debugging-port.",
                                     "A browser runs without the remote-debugging port Navorel needs; the first %@ is "
                                     "its name, the second its process number, the third its profile folder. Keep the "
                                     "command-line switches verbatim."),
                           {detail, std::to_string(instance.pid), instance.profileFolder.string()});
    case Kind::launchFailed:
        // Here `detail` is the reason the start failed.
        return withPlaceholdersFilled(localized("error.BrowserAccessError.launchFailed", "The browser could not be started: %@",
                                     "Starting a browser failed; %@ is the reason."),
                           {detail});
    case Kind::connectFailed:
        return withPlaceholdersFilled(localized("error.BrowserAccessError.connectFailed",
                                     "The browser's debugging port did not accept Navorel: %@",
                                     "Connecting to a browser's remote-debugging port failed; %@ is the reason."),
                           {detail});
    case Kind::notAnswering: {
        // Default stream formatting gives seconds without trailing zeros: 2500 ms prints "2.5",
        // 10000 ms prints "10".
        std::ostringstream seconds;
        seconds << std::chrono::duration<double>(limit).count();
        return withPlaceholdersFilled(localized("error.BrowserAccessError.notAnswering", "%@ did not answer within %@ seconds.",
                                     "A running browser did not answer Navorel; the first %@ names the browser, the "
                                     "second is a number."),
                           {detail, seconds.str()});
    }
    }
    // Reached only for a `kind` outside the listed enumerators; the raw detail is returned.
    return detail;
}

} // namespace navorel
