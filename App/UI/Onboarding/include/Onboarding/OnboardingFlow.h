#pragma once

#include "Onboarding/LocalizedLabel.h"
#include "UserDefaults/SharedValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QWidget;

namespace navorel {

class OnboardingFlow;

// One page of the onboarding.
struct OnboardingStep {
    // Makes the page's content; called once per window.
    std::function<QWidget*(OnboardingFlow& flow)> view;
    // None: the flow's default label.
    std::optional<LocalizedLabel> prevButtonLabel;
    std::optional<LocalizedLabel> nextButtonLabel;
    // Entering the page blocks Continue until the page clears its issue.
    bool disableNextButton = false;
};

// The onboarding's pages, the page shown (1-based) and the page whose open
// issue blocks Continue. Main thread only.
class OnboardingFlow {
public:
    // At least one page; the flow stands on page 1.
    explicit OnboardingFlow(std::vector<OnboardingStep> steps);

    int currentStepNo() const { return currentStepNo_; }
    int numberOfSteps() const { return numberOfSteps_; }
    int unresolvedIssueAtStep() const { return unresolvedIssueAtStep_; }
    // Changes notify observers; an equal value does not.
    void setUnresolvedIssueAtStep(int step);
    const std::vector<OnboardingStep>& steps() const { return steps_; }

    bool canGoForward() const;
    const LocalizedLabel& currentPrevButtonLabel() const;
    const LocalizedLabel& currentNextButtonLabel() const;

    void markUnresolvedIssue();
    void goBack();
    // Callers call it only below the last page.
    void goForward();

    // Calls `observer` after every change of the page shown or of the
    // blocking page.
    [[nodiscard]] SharedValueSubscription observe(std::function<void()> observer);

private:
    void setCurrentStepNo(int step);
    void changed();

    int currentStepNo_ = 0;
    int numberOfSteps_;
    LocalizedLabel defaultPrevButtonLabel_;
    LocalizedLabel defaultNextButtonLabel_;
    int unresolvedIssueAtStep_ = 0;
    std::vector<OnboardingStep> steps_;
    std::uint64_t nextObserver_ = 0;
    std::map<std::uint64_t, std::function<void()>> observers_;
};

} // namespace navorel
