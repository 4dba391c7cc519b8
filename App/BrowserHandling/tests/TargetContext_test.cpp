#include "BrowserHandling/TargetContext.h"

#include "BrowserHandling/TaskWait.h"
#include "Dependencies/DependencyValues.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace navorel;

namespace {
std::shared_ptr<FakeRunningApplication> app(std::optional<std::string> identifier, std::optional<std::string> name,
                                            bool finished = true) {
    return std::make_shared<FakeRunningApplication>(std::move(identifier), std::move(name), finished);
}

class TargetContextWorkspace : public ::testing::Test {
protected:
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::vector<double> pauses;
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    DependencyOverride<TaskWaitKey> waitOverride{[this](double seconds) { pauses.push_back(seconds); }};
    std::shared_ptr<FakeDiagnosticsReportLog> reportLog = std::make_shared<FakeDiagnosticsReportLog>();
    DependencyOverride<DiagnosticsLogStateKey> diagnosticsOverride{[this] {
        auto state = std::make_shared<DiagnosticsLogState>(reportLog);
        state->markReady();
        return state;
    }()};
};
} // namespace

TEST(TargetContext, StoresTheIdentifierInFullUnicodeLowerCase) {
    TargetContext context("Com.Apple.Safari", "Safari");
    EXPECT_EQ(context.id(), "com.apple.safari");
    context.setId("ORG.ÄÖÜ.İ");
    // The dotted capital I lower-cases to i with a combining dot, whatever the locale.
    EXPECT_EQ(context.id(), "org.äöü.i\u0307");
    EXPECT_EQ(context.name(), "Safari");
}

TEST(TargetContext, EqualityAndHashingCoverIdAndName) {
    const TargetContext chrome("com.google.chrome", "Google Chrome");
    EXPECT_EQ(chrome, TargetContext("COM.Google.Chrome", "Google Chrome"));
    EXPECT_NE(chrome, TargetContext("com.google.chrome", "Chrome"));
    EXPECT_NE(chrome, TargetContext("com.google.chrome.beta", "Google Chrome"));

    std::unordered_set<TargetContext> installed{chrome, TargetContext("com.google.chrome", "Chrome")};
    EXPECT_EQ(installed.size(), 2u);
    EXPECT_TRUE(installed.contains(TargetContext("com.google.chrome", "Google Chrome")));
    EXPECT_FALSE(installed.contains(TargetContext("com.google.chrome", "Google Chrome Beta")));
}

TEST(TargetContext, FocussedIsOneValueThatDisplaysLocalised) {
    const TargetContext& focussed = TargetContext::focussed();
    EXPECT_EQ(&focussed, &TargetContext::focussed());
    EXPECT_EQ(focussed.id(), ".focussed");
    EXPECT_EQ(focussed.name(), "frontmost browser");
    EXPECT_EQ(focussed.displayTitle(), "frontmost browser");
    // A context with the same id but another name is not the pseudo-context.
    EXPECT_NE(TargetContext(".focussed", "Frontmost"), focussed);
    EXPECT_EQ(TargetContext("com.brave.browser", "Brave Browser").displayTitle(), "Brave Browser");
    EXPECT_EQ(TargetContext::typeDisplayName(), "Interaction Target (Navorel, static snapshot)");
}

TEST(TargetContext, FromRunningApplicationNeedsAnIdentifierAndANameThatAreNotBlank) {
    struct Case {
        std::optional<std::string> identifier;
        std::optional<std::string> name;
        std::optional<TargetContext> expected;
    };
    const std::vector<Case> cases{
        {"Com.Google.Chrome", "Google Chrome", TargetContext("com.google.chrome", "Google Chrome")},
        {"org.chromium.Chromium", "  Chromium ", TargetContext("org.chromium.chromium", "  Chromium ")},
        {std::nullopt, "Chromium", std::nullopt},
        {"   ", "Chromium", std::nullopt},
        {"org.chromium.chromium", std::nullopt, std::nullopt},
        {"org.chromium.chromium", " \t\n\u00A0", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TargetContext::fromRunningApplication(*app(c.identifier, c.name)), c.expected)
            << c.identifier.value_or("<none>") << " / " << c.name.value_or("<none>");
    }
}

TEST_F(TargetContextWorkspace, RunningApplicationIsTheFrontmostOrTheFirstWithTheIdentifier) {
    auto nameless = app(std::nullopt, "Nameless");
    auto first = app("COM.Google.Chrome", "Google Chrome");
    auto second = app("com.google.chrome", "Google Chrome");
    workspace->addRunning(nameless);
    workspace->addRunning(first);
    workspace->addRunning(second);

    EXPECT_EQ(TargetContext("com.google.chrome", "Google Chrome").runningApplication(), first);
    EXPECT_EQ(TargetContext("com.vivaldi.vivaldi", "Vivaldi").runningApplication(), nullptr);

    EXPECT_EQ(TargetContext::focussed().runningApplication(), nullptr);
    workspace->setFrontmost(second);
    EXPECT_EQ(TargetContext::focussed().runningApplication(), second);
}

TEST_F(TargetContextWorkspace, ActivatingTheFocussedContextWithoutAFrontmostApplicationReturnsAtOnce) {
    EXPECT_EQ(TargetContext::focussed().activateApp(), nullptr);
    workspace->setFrontmost(app(std::nullopt, "No identifier"));
    EXPECT_EQ(TargetContext::focussed().activateApp(), nullptr);
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(workspace->locationQueries().empty());
    EXPECT_TRUE(reportLog->lines().empty());
}

TEST_F(TargetContextWorkspace, ActivatingAnApplicationThatIsNotInstalledOpensNothingAndDoesNotWait) {
    EXPECT_EQ(TargetContext("com.vivaldi.vivaldi", "Vivaldi").activateApp(), nullptr);
    EXPECT_EQ(workspace->locationQueries(), std::vector<std::string>{"com.vivaldi.vivaldi"});
    EXPECT_TRUE(workspace->openedLocations().empty());
    EXPECT_TRUE(pauses.empty());

    const auto lines = reportLog->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, DiagnosticsLogLine::Kind::message);
    EXPECT_EQ(lines[0].message, "🔴 Application with bundle identifier 'com.vivaldi.vivaldi' not found");
    EXPECT_NE(lines[0].location.function.find("activateApp()"), std::string::npos) << lines[0].location.function;
}

TEST_F(TargetContextWorkspace, ALaunchThatFailsReturnsNothingWithoutWaiting) {
    workspace->install("com.vivaldi.vivaldi", "/usr/share/applications/vivaldi-stable.desktop");
    workspace->failOpening("/usr/share/applications/vivaldi-stable.desktop", {"Exec failed"});
    EXPECT_EQ(TargetContext("com.vivaldi.vivaldi", "Vivaldi").activateApp(), nullptr);
    EXPECT_EQ(workspace->openedLocations().size(), 1u);
    EXPECT_TRUE(pauses.empty());

    const auto lines = reportLog->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, DiagnosticsLogLine::Kind::error);
    EXPECT_EQ(lines[0].error, (DiagnosticError{"WorkspaceError", "Exec failed"}));
    EXPECT_EQ(lines[0].description, "🔴 Failed to launch application");
    EXPECT_NE(lines[0].location.function.find("activateApp()"), std::string::npos) << lines[0].location.function;
}

TEST_F(TargetContextWorkspace, WaitsInPausesOfAFifthOfASecondUntilTheApplicationHasFinishedLaunching) {
    struct Case {
        const char* what;
        int unfinishedChecks; // -1: never finishes
        std::size_t expectedPauses;
    };
    const std::vector<Case> cases{
        {"finished at the first check", 0, 1},
        {"finished at the third check", 2, 3},
        {"never finishes: returned unfinished after the limit", -1, 26},
    };
    for (const auto& c : cases) {
        pauses.clear();
        auto launched = app("org.chromium.Chromium", "Chromium");
        launched->finishLaunchingAfter(c.unfinishedChecks);
        auto fresh = std::make_shared<FakeWorkspace>();
        fresh->install("org.chromium.chromium", "/apps/chromium.desktop");
        fresh->onOpen("/apps/chromium.desktop", launched);
        DependencyOverride<WorkspaceKey> scoped(fresh);

        EXPECT_EQ(TargetContext("org.chromium.chromium", "Chromium").activateApp(), launched) << c.what;
        EXPECT_EQ(pauses.size(), c.expectedPauses) << c.what;
        EXPECT_EQ(pauses, std::vector<double>(pauses.size(), 0.2)) << c.what;
        EXPECT_EQ(launched->activationCount(), 1) << c.what;
    }
}

TEST_F(TargetContextWorkspace, AnApplicationThatDoesNotShowUpAfterItsLaunchIsWaitedForThenMissing) {
    workspace->install("org.chromium.chromium", "/apps/chromium.desktop");
    // The launch starts a process that carries no bundle identifier.
    workspace->onOpen("/apps/chromium.desktop", app(std::nullopt, "chromium-wrapper"));
    EXPECT_EQ(TargetContext("org.chromium.chromium", "Chromium").activateApp(), nullptr);
    EXPECT_EQ(pauses.size(), 26u);
}

TEST_F(TargetContextWorkspace, ActivatingTheFocussedContextLaunchesTheFrontmostApplication) {
    auto front = app("Com.Brave.Browser", "Brave Browser");
    workspace->setFrontmost(front);
    workspace->addRunning(front);
    workspace->install("com.brave.browser", "/apps/brave.desktop");
    workspace->onOpen("/apps/brave.desktop", front);

    EXPECT_EQ(TargetContext::focussed().activateApp(), front);
    EXPECT_EQ(workspace->locationQueries(), std::vector<std::string>{"com.brave.browser"});
    EXPECT_EQ(pauses.size(), 1u);
}
