/*
 * Drives the onboarding view and the shared onboarding window through Qt widgets, with the browser
 * services replaced by fixed answers and user defaults by a fake store. Each test builds its steps
 * with defaultOnboardingSteps, clicks the forward, back and request buttons, and finds widgets by
 * object name. Results that arrive after a click are waited for with processEventsUntil rather
 * than read straight after it. AppState, UserDefaultsManager and OnboardingWindow are
 * process-wide, so they keep their state from one test to the next.
 */
#include "Onboarding/OnboardingWindow.h"
#include "Onboarding/OnboardingSteps.h"

#include "Concurrency/MainExecutor.h"
#include "DesktopUI/AsyncButton.h"
#include "Dependencies/DependencyValues.h"
#include "QtTestSupport/QtTestApplication.h"
#include "State/AppState.h"
#include "State/SharedKeys.h"
#include "State/UserDefaultsManager.h"
#include "UserDefaults/UserDefaults.h"
#include "QtMainExecutor/QtMainExecutor.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace navorel;
using Status = AssistiveAccessStatus;

namespace {

class OnboardingWindowTest : public ::testing::Test {
protected:
    PrivateRuntimeFolder runtime;
    std::shared_ptr<FakeUserDefaults> store = std::make_shared<FakeUserDefaults>();
    DependencyOverride<UserDefaultsKey> storeOverride{store};
    // Held in an optional so the override is only made in SetUp, after ensureQtApplication has
    // run; members are destroyed in reverse order, so this override goes before the store
    // override.
    std::optional<DependencyOverride<MainExecutorKey>> mainOverride;

    void SetUp() override {
        ensureQtApplication();
        mainOverride.emplace(std::make_shared<QtMainExecutor>());
        // The shared AppState outlives each test, so it is recomputed here once both overrides are
        // in place.
        AppState::shared().recomputeAllPermissionsGranted();
    }

    // Every browser is answered by `probe`, and the installed set is always the same two browsers,
    // so a row for any other id reads as not installed.
    static OnboardingServices services(std::function<bool(const TargetContext&)> probe,
                                       std::vector<std::string> running = {}) {
        OnboardingServices services;
        services.probeBrowser = std::move(probe);
        services.installedBrowsers = [] {
            return TargetContextSet{TargetContext("org.chromium.chromium", "Chromium"),
                                    TargetContext("com.vivaldi.vivaldi", "Vivaldi")};
        };
        services.runningBrowserNames = [running] { return running; };
        services.prepareForVisiblePresentation = [] {};
        return services;
    }

    static std::string rowText(QWidget* page, const std::string& id) {
        auto* row = page->findChild<QWidget*>(QString::fromStdString("browserRow." + id));
        return row ? row->findChild<QLabel*>("text")->text().toStdString() : "";
    }
    static std::string rowSymbol(QWidget* page, const std::string& id) {
        auto* row = page->findChild<QWidget*>(QString::fromStdString("browserRow." + id));
        return row ? row->findChild<QLabel*>("symbol")->property("systemImage").toString().toStdString() : "";
    }
};

} // namespace

TEST_F(OnboardingWindowTest, ClickingThroughStopsAtTheBrowserPageUntilEveryBrowserIsResolved) {
    // The probe grants every browser; with a non-empty second argument the page has a restart
    // notice, which the second test, passing an empty one, does not find.
    OnboardingView view(defaultOnboardingSteps(services([](const TargetContext&) { return true; }), "Chromium"));
    view.resize(600, 600);
    view.show();
    EXPECT_FALSE(view.backButton()->isVisible());
    EXPECT_EQ(view.progress()->accessibleName(), "Progress: 1 / 3");

    view.forwardButton()->click();
    EXPECT_TRUE(view.backButton()->isVisible());
    EXPECT_EQ(view.flow().currentStepNo(), browserAccessStepNo);
    EXPECT_EQ(view.forwardButton()->text(), "Continue");
    EXPECT_FALSE(view.forwardButton()->isEnabled());

    QWidget* page = view.currentPage();
    // A browser outside the installed set shows a minus symbol, and it does not keep Continue
    // disabled once the two installed ones are granted.
    EXPECT_EQ(rowText(page, "com.apple.safari"), "Safari (not installed)");
    EXPECT_EQ(rowSymbol(page, "com.apple.safari"), "minus.circle");
    EXPECT_EQ(rowSymbol(page, "org.chromium.chromium"), "questionmark.circle");
    auto* restart = page->findChild<QWidget*>("restartNotice");
    ASSERT_NE(restart, nullptr);
    // The notice exists from the start but becomes visible only after the request has granted the
    // browsers.
    EXPECT_FALSE(restart->isVisible());

    // Back is allowed, and Continue is enabled below the blocking page.
    view.backButton()->click();
    EXPECT_TRUE(view.forwardButton()->isEnabled());
    view.forwardButton()->click();
    // Coming forward again disables Continue, since nothing has been resolved yet.
    EXPECT_FALSE(view.forwardButton()->isEnabled());

    auto* request = page->findChild<AsyncButton*>("requestButton");
    request->button()->click();
    // The request runs asynchronously; the wait ends only when Continue is enabled and the button
    // has stopped running.
    ASSERT_TRUE(processEventsUntil([&] { return view.forwardButton()->isEnabled() && !request->isRunning(); }));
    EXPECT_EQ(rowSymbol(page, "org.chromium.chromium"), "checkmark.circle");
    EXPECT_EQ(rowSymbol(page, "com.vivaldi.vivaldi"), "checkmark.circle");
    EXPECT_TRUE(restart->isVisible());

    view.forwardButton()->click();
    // The third step is the last, so the forward button reads Finish there.
    EXPECT_EQ(view.forwardButton()->text(), "Finish");
    EXPECT_EQ(view.progress()->accessibleName(), "Progress: 3 / 3");
}

TEST_F(OnboardingWindowTest, ARefusedBrowserKeepsContinueDisabledAndARetryStartsFromTheQuestionMark) {
    std::atomic_int calls = 0;
    // The first request makes calls 1 and 2, one per browser, so the count is never above 2 and
    // only the id check decides: the second browser is refused. From call 3 on, every probe
    // returns true, so the retry grants it.
    OnboardingView view(defaultOnboardingSteps(
        services([&](const TargetContext& browser) { return ++calls > 2 || browser.id() != "com.vivaldi.vivaldi"; }),
        ""));
    view.show();
    view.forwardButton()->click();
    ASSERT_EQ(view.flow().currentStepNo(), browserAccessStepNo);
    QWidget* page = view.currentPage();
    EXPECT_EQ(page->findChild<QWidget*>("restartNotice"), nullptr);
    auto* request = page->findChild<AsyncButton*>("requestButton");

    request->button()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !request->isRunning() && calls == 2; }));
    // The refused row's symbol is waited for separately and reads clear.
    ASSERT_TRUE(processEventsUntil([&] { return rowSymbol(page, "com.vivaldi.vivaldi") == "clear"; }));
    EXPECT_FALSE(view.forwardButton()->isEnabled());
    EXPECT_FALSE(AppState::shared().allPermissionsGranted());

    request->button()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !request->isRunning() && view.forwardButton()->isEnabled(); }));
    EXPECT_EQ(rowSymbol(page, "com.vivaldi.vivaldi"), "checkmark.circle");
}

TEST_F(OnboardingWindowTest, EnteringTheBrowserPageWithEverythingResolvedLeavesContinueEnabled) {
    auto& manager = UserDefaultsManager::shared();
    for (const auto& id : {"com.brave.browser", "org.chromium.chromium", "com.google.chrome", "com.microsoft.edgemac",
                           "com.apple.safari", "com.vivaldi.vivaldi"})
        manager.setAssistiveAccess(Status::granted, TargetContext(id, id));
    // The all-granted flag follows the stored grants only once events have been processed, so the
    // test waits for it.
    ASSERT_TRUE(processEventsUntil([] { return AppState::shared().allPermissionsGranted(); }));

    OnboardingView view(defaultOnboardingSteps(services({}), ""));
    view.show();
    view.forwardButton()->click();
    ASSERT_EQ(view.flow().currentStepNo(), browserAccessStepNo);
    ASSERT_TRUE(processEventsUntil([&] { return view.forwardButton()->isEnabled(); }));
    EXPECT_EQ(view.flow().unresolvedIssueAtStep(), 0);

    // Losing a permission while the page is shown blocks Continue again.
    manager.setAssistiveAccess(Status::denied, TargetContext("com.google.chrome", "Google Chrome"));
    ASSERT_TRUE(processEventsUntil([&] { return !view.forwardButton()->isEnabled(); }));
    // The block is recorded against the browser step's number; zero means no step holds one.
    EXPECT_EQ(view.flow().unresolvedIssueAtStep(), browserAccessStepNo);
}

TEST_F(OnboardingWindowTest, TheWindowIsMadeOnceAndComesBackOnThePageItWasLeft) {
    int presentations = 0;
    auto given = services([](const TargetContext&) { return true; });
    // Counts the calls made before the window becomes visible; two show calls must give 2.
    given.prepareForVisiblePresentation = [&] { ++presentations; };
    auto& onboarding = OnboardingWindow::shared();
    onboarding.setServices(given);

    onboarding.show();
    QWidget* window = onboarding.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), OnboardingWindow::windowTitle());
    EXPECT_EQ(window->objectName(), "onboarding");
    EXPECT_EQ(window->size(), QSize(600, 600));
    const QPoint position = window->pos();

    auto& flow = onboarding.view()->flow();
    flow.goForward();
    // Clears the browser step's block directly, so the flow reaches Finish without any probing.
    flow.setUnresolvedIssueAtStep(0);
    flow.goForward();
    ASSERT_EQ(onboarding.view()->forwardButton()->text(), "Finish");
    onboarding.view()->forwardButton()->click();
    // Finish only hides the window: the same pointer is shown again below with its old position.
    ASSERT_TRUE(processEventsUntil([&] { return !window->isVisible(); }));

    onboarding.show("Set up again");
    EXPECT_EQ(onboarding.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Set up again");
    EXPECT_EQ(window->pos(), position);
    // The flow stays on its last step, so steps run from 1 to numberOfSteps.
    EXPECT_EQ(flow.currentStepNo(), flow.numberOfSteps());
    EXPECT_EQ(presentations, 2);
    // The shared window outlives the test, so it is closed here.
    window->close();
}
