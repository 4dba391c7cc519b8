#pragma once

#include "Onboarding/OnboardingFlow.h"
#include "Onboarding/OnboardingServices.h"

#include <string>
#include <vector>

namespace navorel {

// The three pages: introduction, browser access (the one that blocks
// Continue until every browser is resolved), and the closing page with the
// newsletter sign-up. `alreadyRunningBrowsers` names the browsers that ran
// when the list was made, for the restart notice.
std::vector<OnboardingStep> defaultOnboardingSteps(const OnboardingServices& services,
                                                   const std::string& alreadyRunningBrowsers);

// The page number of the browser-access page.
inline constexpr int browserAccessStepNo = 2;

// The pages' texts, with the application's name filled in.
std::string onboardingIntroductionText();
std::string onboardingBrowserPermissionsInstructions();
std::string onboardingDebuggingPortInstructions();
std::string onboardingCompleteMessage();

} // namespace navorel
