#pragma once

#include <string>
#include <vector>

namespace navorel {

class OnboardingFlow;

// What the onboarding's navigation bar shows for the flow as it stands.
struct OnboardingNavigation {
    bool showsBack = false;
    std::string backLabel;
    // One per page: filled for the pages up to the current one.
    std::vector<bool> filledDots;
    std::string progressAccessibilityLabel;
    // Below the last page: Continue (maybe disabled); on it: Finish.
    bool isFinish = false;
    std::string forwardLabel;
    bool forwardEnabled = true;

    friend bool operator==(const OnboardingNavigation&, const OnboardingNavigation&) = default;
};

OnboardingNavigation onboardingNavigation(const OnboardingFlow& flow);

} // namespace navorel
