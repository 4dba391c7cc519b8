/*
 * Answers which browsers the application can drive: a fixed, name-sorted list of Safari and the
 * Chromium kinds, narrowed to those installed or running. It also builds the error text for an
 * identifier that names no such browser. The full list and the installed list are computed once on
 * first use and kept for the life of the process. The running list is read anew from the workspace
 * on each call.
 */
#include "BrowserHandling/SupportedBrowsers.h"

#include "BrowserHandling/TargetContextManager.h"
#include "BrowserModel/ChromiumBrowserKind.h"
#include "Dependencies/DependencyValues.h"
#include "StringExtensions/StringExtensions.h"
#include "Workspace/Workspace.h"

#include <algorithm>
#include <vector>

namespace navorel {

const TargetContextSet& supportedBrowsers() {
    // The Chromium family as the platform layer knows it, and Safari, which
    // never runs here but stays a browser that scripts and users may name;
    // in the order of their names.
    static const TargetContextSet browsers = [] {
        std::vector<TargetContext> all{TargetContext("com.apple.safari", "Safari")};
        for (const auto& kind : chromiumBrowserKinds()) all.emplace_back(kind.bundleIdentifier, kind.name);
        std::sort(all.begin(), all.end(),
                  [](const TargetContext& a, const TargetContext& b) { return a.name() < b.name(); });
        return TargetContextSet(all.begin(), all.end());
    }();
    return browsers;
}

TargetContextSet supportedBrowsersAmong(const TargetContextSet& installedApps) {
    TargetContextSet installed;
    for (const auto& browser : supportedBrowsers()) {
        // The loop goes over the supported list rather than the installed apps, so only supported
        // browsers can enter the result.
        if (installedApps.contains(browser)) installed.insert(browser);
    }
    return installed;
}

const TargetContextSet& installedSupportedBrowsers() {
    // The installed apps are read from the shared manager on the first call only; later calls
    // answer the same set.
    static const TargetContextSet installed = supportedBrowsersAmong(TargetContextManager::shared().installedApps());
    return installed;
}

TargetContextSet runningSupportedBrowsers() {
    struct Candidate {
        std::string sortKey;
        std::shared_ptr<RunningApplication> application;
    };
    // The identifier is lowered before it is compared with the supported ids.
    const auto isSupported = [](std::string_view identifier) {
        const std::string lowered = lowercased(identifier);
        return std::any_of(supportedBrowsers().begin(), supportedBrowsers().end(),
                           [&](const TargetContext& browser) { return browser.id() == lowered; });
    };
    std::vector<Candidate> candidates;
    for (auto& application : dependency<WorkspaceKey>()->runningApplicationsMatching(isSupported)) {
        // Only processes with the regular activation policy count; those with any other policy are
        // left out.
        if (application->activationPolicy() != ActivationPolicy::regular) continue;
        candidates.push_back({lowercased(application->localizedName().value_or("")), application});
    }
    // The stable sort on the lowered localized name keeps the workspace's order among equal names.
    // An app without a name sorts first with the empty key.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.sortKey < b.sortKey; });

    TargetContextSet running;
    for (const auto& candidate : candidates) {
        // Processes without a bundle identifier or a name are dropped here, since
        // fromRunningApplication answers nothing for them.
        if (auto context = TargetContext::fromRunningApplication(*candidate.application)) running.insert(*context);
    }
    return running;
}

std::optional<TargetContext> installedSupportedBrowser(std::string_view bundleIdentifier) {
    for (const auto& browser : installedSupportedBrowsers()) {
        // The comparison is exact, so only an identifier already in lower case can match.
        if (browser.id() == bundleIdentifier) return browser;
    }
    return std::nullopt;
}

std::string unknownBrowserMessage(const std::string& identifier) {
    // What can be driven instead: running and installed browsers, once each.
    TargetContextSet available = runningSupportedBrowsers();
    for (const auto& browser : installedSupportedBrowsers()) available.insert(browser);
    std::string choices;
    for (const auto& browser : available) {
        choices += (choices.empty() ? "" : ", ") + browser.id() + " (" + browser.name() + ")";
    }
    const std::string lowered = lowercased(identifier);
    for (const auto& browser : available) {
        // An identifier that differs only in case from an available browser gets just the
        // lower-case hint, with no list of choices.
        if (lowered != identifier && browser.id() == lowered) {
            return "browser identifiers are written in lower case: " + lowered;
        }
    }
    std::string message = "\"" + identifier + "\" is no browser Navorel drives";
    for (const auto& browser : supportedBrowsers()) {
        // An identifier on the supported list is reported by the browser's name rather than as
        // unknown.
        if (browser.id() == lowered) message = browser.name() + " is not installed";
    }
    message += choices.empty() ? "; no supported browser is installed" : "; installed: " + choices;
    // Every message ends by offering the focussed target's id for the browser in front.
    return message + ", or " + std::string(TargetContext::focussed().id()) + " for the browser in front";
}

} // namespace navorel
