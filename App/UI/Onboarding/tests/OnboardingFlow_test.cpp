/*
 * Unit tests for the onboarding logic without a display. They cover the flow's blocking rule and
 * notifications, the bar model derived from the flow, the mapping from browser status to
 * permission row, the English list joining, the request that probes each installed browser and
 * records the results in the shared browser states, and the page texts' filled name and wording.
 */
#include "Onboarding/BrowserPermissionRow.h"
#include "Onboarding/OnboardingFlow.h"
#include "Onboarding/OnboardingNavigation.h"
#include "Onboarding/OnboardingServices.h"
#include "Onboarding/OnboardingSteps.h"

#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "State/SharedKeys.h"
#include "UserDefaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace navorel;

namespace {

// The default pages' labels and blocking flags, without their views.
std::vector<OnboardingStep> threePagesSecondBlocking() {
    // The steps are default-constructed, so they have no views; only the browser-access step
    // blocks Continue.
    std::vector<OnboardingStep> steps(3);
    steps[browserAccessStepNo - 1].disableNextButton = true;
    return steps;
}

} // namespace

TEST(OnboardingFlow, ABlockingPageHoldsContinueUntilItClearsItsIssue) {
    OnboardingFlow flow(threePagesSecondBlocking());
    int notifications = 0;
    auto subscription = flow.observe([&] { ++notifications; });

    // Each row names an action and then the page, the step holding an issue (0 for none) and
    // canGoForward expected after it.
    struct Step {
        std::string action;
        int page;
        int issueAt;
        bool canGoForward;
    };
    // Trace: forward onto the blocking page 2 marks an issue there and holds Continue; back to
    // page 1 keeps the mark but frees Continue; a second back stays on page 1; clearing lets page
    // 2 continue; and mark blocks page 2 again.
    const std::vector<Step> walk{
        {"start", 1, 0, true},          {"forward", 2, 2, false},     {"back", 1, 2, true},
        {"back", 1, 2, true},           {"forward", 2, 2, false},     {"clear", 2, 0, true},
        {"forward", 3, 0, true},        {"back", 2, 0, true},         {"mark", 2, 2, false},
    };
    for (const auto& step : walk) {
        if (step.action == "forward") flow.goForward();
        if (step.action == "back") flow.goBack();
        if (step.action == "clear") flow.setUnresolvedIssueAtStep(0);
        if (step.action == "mark") flow.markUnresolvedIssue();
        EXPECT_EQ(flow.currentStepNo(), step.page) << step.action;
        EXPECT_EQ(flow.unresolvedIssueAtStep(), step.issueAt) << step.action;
        EXPECT_EQ(flow.canGoForward(), step.canGoForward) << step.action;
    }
    // Back on page 1, and re-entering page 2 while it is still marked, tell nobody.
    EXPECT_EQ(notifications, 8);
}

// Walks the three pages and compares the whole bar model on each page against one row of the
// table.
TEST(OnboardingNavigation, TheBarFollowsThePage) {
    OnboardingFlow flow(threePagesSecondBlocking());
    struct Expected {
        bool showsBack;
        std::vector<bool> dots;
        std::string progress;
        std::string forward;
        bool enabled;
        bool finish;
    };
    // Only the last page shows Finish and sets isFinish, and the number of filled dots equals the
    // current page number.
    const std::vector<Expected> pages{
        {false, {true, false, false}, "Progress: 1 / 3", "Continue", true, false},
        {true, {true, true, false}, "Progress: 2 / 3", "Continue", false, false},
        {true, {true, true, true}, "Progress: 3 / 3", "Finish", true, true},
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto bar = onboardingNavigation(flow);
        const auto& expected = pages[i];
        EXPECT_EQ(bar.showsBack, expected.showsBack) << i + 1;
        EXPECT_EQ(bar.backLabel, expected.showsBack ? "Back" : "") << i + 1;
        EXPECT_EQ(bar.filledDots, expected.dots) << i + 1;
        EXPECT_EQ(bar.progressAccessibilityLabel, expected.progress) << i + 1;
        EXPECT_EQ(bar.forwardLabel, expected.forward) << i + 1;
        EXPECT_EQ(bar.forwardEnabled, expected.enabled) << i + 1;
        EXPECT_EQ(bar.isFinish, expected.finish) << i + 1;
        // The issue is cleared only after page 2 has been checked as disabled, otherwise goForward
        // would stay on page 2 and the third row would not be reached.
        if (i + 1 == browserAccessStepNo) flow.setUnresolvedIssueAtStep(0);
        if (i + 1 < pages.size()) flow.goForward();
    }
}

TEST(BrowserPermissionRow, SymbolColourAndTextFollowTheStatus) {
    using S = AssistiveAccessStatus;
    using C = BrowserPermissionRow::Colour;
    struct Case {
        bool installed;
        std::optional<S> status;
        BrowserPermissionRow row;
    };
    // An uninstalled browser shows the "not installed" row whatever its status; no status, unknown
    // and appNotInstalled share the question-mark row; and only requesting sets the row's boolean
    // field.
    const std::vector<Case> cases{
        {false, S::granted, {"minus.circle", C::secondary, false, "Vivaldi (not installed)"}},
        {false, std::nullopt, {"minus.circle", C::secondary, false, "Vivaldi (not installed)"}},
        {true, std::nullopt, {"questionmark.circle", C::secondary, false, "Vivaldi"}},
        {true, S::unknown, {"questionmark.circle", C::secondary, false, "Vivaldi"}},
        {true, S::appNotInstalled, {"questionmark.circle", C::secondary, false, "Vivaldi"}},
        {true, S::requesting, {"checkmark.circle.badge.questionmark", C::blue, true, "Vivaldi"}},
        {true, S::granted, {"checkmark.circle", C::green, false, "Vivaldi"}},
        {true, S::denied, {"clear", C::red, false, "Vivaldi"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(browserPermissionRow("Vivaldi", c.installed, c.status), c.row)
            << c.installed << " " << (c.status ? static_cast<int>(*c.status) : -1);
    }
}

TEST(OnboardingServices, BrowserListsReadAsEnglishSentences) {
    EXPECT_EQ(listText({}), "");
    EXPECT_EQ(listText({"Chromium"}), "Chromium");
    EXPECT_EQ(listText({"Chromium", "Vivaldi"}), "Chromium and Vivaldi");
    // Three names take a serial comma before "and".
    EXPECT_EQ(listText({"Brave Browser", "Chromium", "Vivaldi"}), "Brave Browser, Chromium, and Vivaldi");
}

TEST(OnboardingServices, TheRequestAsksEachInstalledBrowserInTurnAndRecordsRefusals) {
    // The fake store and the queue executor keep the shared browser states in memory, without any
    // real defaults or event loop.
    auto store = std::make_shared<FakeUserDefaults>();
    DependencyOverride<UserDefaultsKey> storeOverride{store};
    DependencyOverride<MainExecutorKey> mainOverride{std::make_shared<QueueExecutor>()};
    // An earlier run's answers are asked again.
    browserStatesKey().withLock([](BrowserStates& states) {
        states["com.google.chrome"].assistiveAccess = AssistiveAccessStatus::denied;
    });

    std::mutex mutex;
    std::vector<std::string> history;
    // Each change of the shared states records Chrome's status as text; the mutex guards history
    // against an observer that runs on another thread.
    auto subscription = browserStatesKey().observe([&](const BrowserStates& states) {
        std::lock_guard lock(mutex);
        const auto& chrome = states.at("com.google.chrome");
        history.push_back(std::string(rawValue(chrome.assistiveAccess)));
    });

    OnboardingServices services;
    services.installedBrowsers = [] {
        return TargetContextSet{TargetContext("com.google.chrome", "Google Chrome"),
                                TargetContext("org.chromium.chromium", "Chromium")};
    };
    std::vector<std::string> probed;
    services.probeBrowser = [&](const TargetContext& browser) {
        probed.push_back(browser.id());
        // Every probe runs while its own browser is already marked requesting.
        EXPECT_EQ(browserStatesKey().get().at(browser.id()).assistiveAccess, AssistiveAccessStatus::requesting);
        // Only Chromium agrees, so Chrome ends as denied.
        return browser.id() == "org.chromium.chromium";
    };
    requestBrowserAutomationAccess(services.withDefaults());

    // The expected order is not the order of the set's initializer, so the test pins the order
    // that the request actually follows.
    EXPECT_EQ(probed, (std::vector<std::string>{"org.chromium.chromium", "com.google.chrome"}));
    const auto states = browserStatesKey().get();
    using S = AssistiveAccessStatus;
    // Browsers missing from the installed list are recorded as appNotInstalled; the six ids cover
    // the whole supported set that this test checks.
    const std::map<std::string, S> expected{
        {"com.brave.browser", S::appNotInstalled},  {"org.chromium.chromium", S::granted},
        {"com.google.chrome", S::denied},           {"com.microsoft.edgemac", S::appNotInstalled},
        {"com.apple.safari", S::appNotInstalled},   {"com.vivaldi.vivaldi", S::appNotInstalled},
    };
    for (const auto& [id, status] : expected) EXPECT_EQ(states.at(id).assistiveAccess, status) << id;
    std::lock_guard lock(mutex);
    // Chrome passes through unknown and requesting and ends as denied, the last value observed.
    EXPECT_NE(std::find(history.begin(), history.end(), "unknown"), history.end());
    EXPECT_NE(std::find(history.begin(), history.end(), "requesting"), history.end());
    EXPECT_EQ(history.back(), "denied");
}

TEST(OnboardingTexts, TheApplicationNameIsFilledIn) {
    for (const auto& text : {onboardingIntroductionText(), onboardingBrowserPermissionsInstructions(),
                             onboardingCompleteMessage(), onboardingDebuggingPortInstructions()}) {
        // No text may keep an unfilled %1$@ place in any of the four pages.
        EXPECT_EQ(text.find("%1$@"), std::string::npos) << text;
    }
    EXPECT_NE(onboardingDebuggingPortInstructions().find("--user-data-dir="), std::string::npos);
    EXPECT_NE(onboardingDebuggingPortInstructions().find("--remote-debugging-port="), std::string::npos);
}

// Each page tells a Linux user what Linux has, in the words the README uses.
TEST(OnboardingTexts, ThePagesSpeakOfWhatThisSystemHas) {
    const std::vector<std::string> pages{onboardingIntroductionText(), onboardingBrowserPermissionsInstructions(),
                                         onboardingDebuggingPortInstructions(), onboardingCompleteMessage()};
    for (const auto& text : pages) {
        // Terms from another platform must not appear in any page.
        for (const std::string foreign : {"macOS", "Finder", "System Settings", "Apple Events", "Shortcuts"})
            EXPECT_EQ(text.find(foreign), std::string::npos) << foreign << " in: " << text;
    }
    EXPECT_NE(onboardingDebuggingPortInstructions().find(
                  "chromium --user-data-dir=\"$HOME/.config/chromium-navorel\" --remote-debugging-port=0"),
              std::string::npos);
    for (const std::string command : {"navorel-actions list", "navorel-actions describe", "navorel-actions run"})
        EXPECT_NE(onboardingCompleteMessage().find(command), std::string::npos) << command;
}
