/*
 * Offers a fixed one-entry list of installed supported browsers and finds an entry by exact,
 * case-sensitive bundle identifier, giving nullopt when none matches.
 */
#include "BrowserStateStandIns.h"

#include "BrowserVersionRecording.h"

namespace navorel {

std::vector<TargetContext> installedSupportedBrowsers() { return {TargetContext("com.google.chrome", "Google Chrome")}; }

std::optional<TargetContext> installedSupportedBrowser(const std::string& bundleIdentifier) {
    for (auto& browser : installedSupportedBrowsers()) {
        if (browser.id() == bundleIdentifier) return browser;
    }
    return std::nullopt;
}

void recordBrowserVersion(const std::string&, const TargetContext&) {}

} // namespace navorel
