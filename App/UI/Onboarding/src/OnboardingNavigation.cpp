/*
 * Derives what the navigation bar shows from the flow's page, page count, labels and blocking
 * state.
 */
#include "Onboarding/OnboardingNavigation.h"

#include "Localization/Localization.h"
#include "Onboarding/OnboardingFlow.h"

namespace navorel {

OnboardingNavigation onboardingNavigation(const OnboardingFlow& flow) {
    OnboardingNavigation navigation;
    const int current = flow.currentStepNo();
    const int count = flow.numberOfSteps();
    navigation.showsBack = current >= 2;
    if (navigation.showsBack) navigation.backLabel = flow.currentPrevButtonLabel().text();
    // On page 2 of 3 the dots are filled, filled, empty.
    for (int page = 1; page <= count; ++page) navigation.filledDots.push_back(page <= current);
    auto progress = localized("onboarding.navigation.progress.accessibilityLabel", "Progress: %1$lld / %2$lld",
                              "Accessibility label for onboarding progress. currentStepNo is the current numeric step "
                              "and numberOfSteps is the total count.");
    // Each placeholder's first occurrence is replaced with its number, giving "Progress: 2 / 3" on
    // page 2 of 3; a translation lacking a placeholder keeps the rest unchanged.
    for (const auto& [placeholder, value] : {std::pair{"%1$lld", current}, std::pair{"%2$lld", count}}) {
        if (const auto at = progress.find(placeholder); at != std::string::npos)
            progress.replace(at, std::string_view(placeholder).size(), std::to_string(value));
    }
    navigation.progressAccessibilityLabel = progress;
    // On the last page the button is Finish and forwardEnabled stays true, whatever issue is
    // marked.
    navigation.isFinish = current >= count;
    if (navigation.isFinish) {
        navigation.forwardLabel = localized("onboarding.navigation.finish.action", "Finish",
                                            "Final onboarding button that closes the Navorel setup window. Keep "
                                            "Navorel verbatim.");
    } else {
        navigation.forwardLabel = flow.currentNextButtonLabel().text();
        // Continue is disabled while the current page is at or past the blocking page.
        navigation.forwardEnabled = flow.canGoForward();
    }
    return navigation;
}

} // namespace navorel
