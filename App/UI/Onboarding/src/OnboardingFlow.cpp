/*
 * Keeps the onboarding's page position and its blocking page, and notifies observers on each real
 * change. The constructor starts at page 0 and calls goForward, so page 1 becomes current and, if
 * it disables Continue, is marked at once. Continue stays blocked until the marked page is reset
 * to 0. Labels fall back to the flow's Back and Continue defaults when a page has none.
 */
#include "Onboarding/OnboardingFlow.h"

#include "Localization/Localization.h"

#include <memory>

namespace navorel {

std::string LocalizedLabel::text() const { return localized(key, englishDefault, comment); }

OnboardingFlow::OnboardingFlow(std::vector<OnboardingStep> steps)
    : numberOfSteps_(static_cast<int>(steps.size())),
      defaultPrevButtonLabel_{"onboarding.navigation.back.action", "Back",
                              "Onboarding navigation button that returns to the preceding setup step."},
      defaultNextButtonLabel_{"onboarding.navigation.continue.action", "Continue",
                              "Onboarding navigation button that advances to the next setup step."},
      steps_(std::move(steps)) {
    // Moves from 0 to page 1; an empty step list makes the at() inside throw.
    goForward();
}

void OnboardingFlow::setUnresolvedIssueAtStep(int step) {
    if (step == unresolvedIssueAtStep_) return;
    unresolvedIssueAtStep_ = step;
    changed();
}

void OnboardingFlow::setCurrentStepNo(int step) {
    if (step == currentStepNo_) return;
    currentStepNo_ = step;
    changed();
}

bool OnboardingFlow::canGoForward() const {
    // With an issue at page 2, page 1 can go forward but page 2 cannot until the issue is reset to
    // 0.
    return unresolvedIssueAtStep_ == 0 || currentStepNo_ < unresolvedIssueAtStep_;
}

const LocalizedLabel& OnboardingFlow::currentPrevButtonLabel() const {
    // currentStepNo_ is 1-based, hence the minus one; at() throws for a position outside the list.
    const auto& own = steps_.at(static_cast<std::size_t>(currentStepNo_ - 1)).prevButtonLabel;
    return own ? *own : defaultPrevButtonLabel_;
}

const LocalizedLabel& OnboardingFlow::currentNextButtonLabel() const {
    const auto& own = steps_.at(static_cast<std::size_t>(currentStepNo_ - 1)).nextButtonLabel;
    return own ? *own : defaultNextButtonLabel_;
}

void OnboardingFlow::markUnresolvedIssue() { setUnresolvedIssueAtStep(currentStepNo_); }

void OnboardingFlow::goBack() {
    // Page 1 is the floor; goBack there does nothing and notifies no one.
    if (currentStepNo_ >= 2) setCurrentStepNo(currentStepNo_ - 1);
}

void OnboardingFlow::goForward() {
    // Observers are notified of the new page before the issue below is marked, so entering a
    // blocking page gives two notifications.
    setCurrentStepNo(currentStepNo_ + 1);
    if (steps_.at(static_cast<std::size_t>(currentStepNo_ - 1)).disableNextButton) markUnresolvedIssue();
}

SharedValueSubscription OnboardingFlow::observe(std::function<void()> observer) {
    const auto id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    // The unsubscribe callback captures this, so every subscription must be released before the
    // flow is destroyed.
    return SharedValueSubscription([this, id] { observers_.erase(id); });
}

void OnboardingFlow::changed() {
    // Observers are copied first so one can unsubscribe, erasing from the map, while being called
    // without breaking the loop.
    std::vector<std::function<void()>> targets;
    for (const auto& [id, observer] : observers_) targets.push_back(observer);
    for (const auto& observer : targets) observer();
}

} // namespace navorel
