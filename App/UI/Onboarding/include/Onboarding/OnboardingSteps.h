#pragma once

#include "Onboarding/OnboardingFlow.h"
#include "Onboarding/OnboardingServices.h"

#include <string>
#include <vector>

namespace navorel {

// The five pages: introduction, accessibility, browser access (the one
// that blocks Continue until every browser is resolved), the browsers'
// JavaScript setting, and the closing page with the newsletter sign-up.
// `alreadyRunningBrowsers` names the browsers that ran when the list was
// made, for the restart notice.
std::vector<OnboardingStep> defaultOnboardingSteps(const OnboardingServices& services,
                                                   const std::string& alreadyRunningBrowsers);

// "I've done that, continue", the label of pages 2 and 4.
LocalizedLabel completedStepLabel();

// The pages' texts, with the application's name filled in.
std::string onboardingIntroductionText();
std::string onboardingAccessibilityInstructions();
std::string onboardingBrowserPermissionsInstructions();
std::string onboardingDebuggingPortInstructions();
std::string onboardingJavaScriptInstructions();
std::string onboardingJavaScriptReminder();
std::string onboardingCompleteMessage();

} // namespace navorel
