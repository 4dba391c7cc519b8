/*
 * Supplies default behaviour for the onboarding's replaceable hooks and joins names into an
 * English list. withDefaults copies the services and fills only the empty hooks: the probe answers
 * false, the installed and running browser lists come from the shared supported-browser queries,
 * and presentation preparation goes through the shared visible-presentation policy.
 * requestBrowserAutomationAccess then hands the filled installed list and probe onward.
 */
#include "Onboarding/OnboardingServices.h"

#include "DesktopUI/VisiblePresentationPolicy.h"
#include "Localization/Localization.h"
#include "RunningAppleScript/BrowserPermissionProbe.h"
#include "State/UserDefaultsManager.h"

#include <algorithm>

namespace navorel {

OnboardingServices OnboardingServices::withDefaults() const {
    OnboardingServices filled = *this;
    if (!filled.probeBrowser) filled.probeBrowser = [](const TargetContext&) { return false; };
    if (!filled.installedBrowsers) filled.installedBrowsers = [] { return installedSupportedBrowsers(); };
    if (!filled.runningBrowserNames) {
        filled.runningBrowserNames = [] {
            std::vector<std::string> names;
            for (const auto& browser : runningSupportedBrowsers()) names.push_back(browser.name());
            return names;
        };
    }
    if (!filled.prepareForVisiblePresentation) {
        filled.prepareForVisiblePresentation = [] { VisiblePresentationPolicy::shared().prepareForVisiblePresentation(); };
    }
    return filled;
}

void requestBrowserAutomationAccess(const OnboardingServices& services) {
    // installedBrowsers is called without a check, so the services must have it set, as
    // withDefaults ensures.
    requestBrowserAutomationAccess(services.installedBrowsers(), services.probeBrowser);
}

std::string listText(const std::vector<std::string>& items) {
    if (items.empty()) return "";
    if (items.size() == 1) return items[0];
    if (items.size() == 2) return items[0] + " and " + items[1];
    // Three or more items: {A, B, C} builds "A, B, " and then appends "and C", giving "A, B, and
    // C" with a serial comma.
    std::string text;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) text += items[i] + ", ";
    return text + "and " + items.back();
}

} // namespace navorel
