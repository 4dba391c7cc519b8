/*
 * Turns a browser failure into the localized text a script sees. For the kinds whose message names
 * an identifier, a position or the browser's own text, it fills %@ with the error's detail.
 */
#include "BrowserModel/ChromiumBrowserError.h"

#include "Localization/Localization.h"

namespace navorel {

std::string ChromiumBrowserError::message() const {
    // Only the kinds whose text holds a %@ pass through withDetail; the others ignore detail.
    const auto withDetail = [this](const std::string& text) { return withPlaceholdersFilled(text, {detail}); };
    switch (kind) {
    case Kind::browserGone:
        return localized("error.ChromiumBrowserError.browserGone", "The browser quit or closed its debugging connection.",
                         "A browser Navorel was controlling went away.");
    case Kind::tabNotFound:
        return withDetail(localized("error.ChromiumBrowserError.tabNotFound", "There is no tab with the identifier %@.",
                                    "A browser tab Navorel looked for is not open; %@ is its identifier."));
    case Kind::windowNotFound:
        return withDetail(localized("error.ChromiumBrowserError.windowNotFound", "There is no window with the identifier %@.",
                                    "A browser window Navorel looked for is not open; %@ is its identifier."));
    case Kind::indexOutOfRange:
        return withDetail(localized("error.ChromiumBrowserError.indexOutOfRange", "There is no item at position %@.",
                                    "A tab or window position is outside the browser's list; %@ is the position."));
    case Kind::navigatedAway:
        return localized("error.ChromiumBrowserError.navigatedAway", "The page changed while its JavaScript was running.",
                         "A page navigated away while Navorel ran JavaScript in it.");
    case Kind::javascriptException:
        return withDetail(localized("error.ChromiumBrowserError.javascriptException", "The JavaScript failed: %@",
                                    "JavaScript that Navorel ran in a page threw; %@ is the browser's text."));
    case Kind::timedOut:
        // A timeout's detail already is the whole message, naming what timed out, so it is
        // returned without a template.
        return detail;
    case Kind::protocolError:
        return withDetail(localized("error.ChromiumBrowserError.protocolError", "The browser refused the command: %@",
                                    "A browser refused a command from Navorel; %@ is the browser's message."));
    }
    // Reached only when kind holds a value outside the listed enumerators, for instance one made
    // by a cast; the detail is then the only text there is.
    return detail;
}

} // namespace navorel
