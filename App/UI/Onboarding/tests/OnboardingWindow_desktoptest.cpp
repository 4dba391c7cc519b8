/*
 * Runs the real onboarding window on a private Xvfb server, at one and at two device pixels per
 * point, and clicks through it with XTest as a person would. The services are replaced so that no
 * browser or desktop policy is touched. On each page the test waits for a clean layout and a
 * painted screen grab, saves the grab as a PNG, and clicks the forward button. On the
 * browser-access page it first clicks the request button, because Continue stays disabled until
 * then. Finish on the last page must close the window.
 */
#include "Onboarding/OnboardingWindow.h"
#include "Onboarding/OnboardingSteps.h"

#include "Concurrency/MainExecutor.h"
#include "DesktopUI/AsyncButton.h"
#include "Dependencies/DependencyValues.h"
#include "QtTestSupport/QtTestApplication.h"
#include "State/AppState.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/XvfbServer.h"
#include "UserDefaults/UserDefaults.h"
#include "QtMainExecutor/QtMainExecutor.h"
#include "support/LayoutProblems.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace navorel;

namespace {

std::filesystem::path outputFolder() {
    // A non-empty environment variable overrides the folder compiled in; an empty one counts as
    // unset.
    if (const char* folder = std::getenv("NAVOREL_TEST_OUTPUT_DIR"); folder && *folder) return folder;
    return NAVOREL_TEST_OUTPUT_DIR;
}

int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    // Sampling every third pixel in each direction reads about one ninth of the image, which is
    // enough to tell a painted window from a flat one.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

// A left click on the X server at a point of the screen, as a person's.
bool clickAt(const std::string& display, QPoint point);

// The X server counts device pixels, Qt device-independent ones.
bool clickButton(const std::string& display, QPushButton* button) {
    // For example, a button centred at (100, 50) device-independent pixels at ratio 2 is clicked
    // at (200, 100) on the X server.
    const QPointF point = QPointF(button->mapToGlobal(button->rect().center())) * button->devicePixelRatioF();
    return clickAt(display, point.toPoint());
}

} // namespace

// At one and at two device pixels per point.
class OnboardingWindowDesktop : public ::testing::TestWithParam<int> {};

TEST_P(OnboardingWindowDesktop, ClickingFromTheFirstPageToTheLast) {
    const int scale = GetParam();
    // The screen is scaled with the ratio, so Qt always sees a 1024 by 768 desktop in
    // device-independent pixels.
    auto server = XvfbServer::start(1024 * scale, 768 * scale);
    if (!server) FAIL() << server.error();
    ScopedEnvironment environment;
    environment.set("QT_QPA_PLATFORM", "xcb");
    environment.set("QT_SCALE_FACTOR", std::to_string(scale));
    environment.set("DISPLAY", server->display());
    // Nothing of the user's desktop session is reached from here.
    environment.set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // With accessibility off, Qt does not try to reach an accessibility bus while the session bus
    // is disabled.
    environment.set("QT_ACCESSIBILITY", "0");
    PrivateRuntimeFolder runtimeFolder;
    int argc = 1;
    char name[] = "onboarding-window-desktoptest";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    DependencyOverride<UserDefaultsKey> store{std::make_shared<FakeUserDefaults>()};
    DependencyOverride<MainExecutorKey> main{std::make_shared<QtMainExecutor>()};
    AppState::shared().recomputeAllPermissionsGranted();

    OnboardingServices services;
    // One installed browser that always answers yes, none running and a presentation step that
    // does nothing, so the request button enables Continue.
    services.probeBrowser = [](const TargetContext&) { return true; };
    services.installedBrowsers = [] { return TargetContextSet{TargetContext("org.chromium.chromium", "Chromium")}; };
    services.runningBrowserNames = [] { return std::vector<std::string>{}; };
    services.prepareForVisiblePresentation = [] {};
    auto& onboarding = OnboardingWindow::shared();
    onboarding.setServices(services);
    onboarding.show();
    QWidget* window = onboarding.window();
    ASSERT_NE(window, nullptr);
    // Clicks and screen grabs are only meaningful once the window is mapped and exposed.
    ASSERT_TRUE(processEventsUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    OnboardingView* view = onboarding.view();
    std::filesystem::create_directories(outputFolder());

    ASSERT_EQ(view->flow().numberOfSteps(), 3);
    for (int page = 1; page <= view->flow().numberOfSteps(); ++page) {
        ASSERT_TRUE(processEventsUntil([&] { return view->flow().currentStepNo() == page; })) << page;
        // The browser-access page starts blocked; the click runs the probe asynchronously, so the
        // test waits until forward becomes enabled.
        if (page == browserAccessStepNo) {
            EXPECT_FALSE(view->forwardButton()->isEnabled());
            auto* request = view->currentPage()->findChild<AsyncButton*>("requestButton");
            ASSERT_NE(request, nullptr);
            ASSERT_TRUE(clickButton(server->display(), request->button()));
            ASSERT_TRUE(processEventsUntil([&] { return view->forwardButton()->isEnabled(); }));
        }
        // Laid out once the page's layout requests have run.
        std::vector<std::string> problems;
        EXPECT_TRUE(processEventsUntil([&] {
            problems = navorel::testing::layoutProblems(*window);
            return problems.empty();
        })) << "page " << page << ": " << ::testing::PrintToString(problems);
        QImage shot;
        // The grab reads the screen's root window over the frame area and is retried until more
        // than 20 distinct colours show.
        const bool painted = processEventsUntil([&] {
            const QRect frame = window->frameGeometry();
            shot = QGuiApplication::primaryScreen()
                       ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                       .toImage();
            return distinctColours(shot) > 20;
        });
        const auto path =
            outputFolder() / ("onboarding-page-" + std::to_string(page) + "@" + std::to_string(scale) + "x.png");
        // The shot is saved before painted is judged, so a failing page still leaves its image
        // behind.
        ASSERT_TRUE(shot.save(QString::fromStdString(path.string())));
        EXPECT_TRUE(painted) << "page " << page << " shows no drawn content: " << path;
        // On page 3 this click is Finish, which closes the window.
        ASSERT_TRUE(clickButton(server->display(), view->forwardButton())) << page;
    }
    // Finish on the last page closes the window.
    ASSERT_TRUE(processEventsUntil([&] { return !window->isVisible(); }));
    // Finishing closes the window without moving the flow past the last step.
    EXPECT_EQ(view->flow().currentStepNo(), 3);
    // The shared OnboardingWindow never deletes its window, so the test does it before the local
    // QApplication goes away.
    delete window;
}

// Instances are named x1 and x2 after their device pixel ratio.
INSTANTIATE_TEST_SUITE_P(DevicePixelRatio, OnboardingWindowDesktop, ::testing::Values(1, 2),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

// X11's headers define macros (None, Bool, Status) that clash with Qt's and
// GoogleTest's names, so they come last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

bool clickAt(const std::string& display, QPoint point) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return false;
    // Screen -1 moves the pointer on the current screen; button 1 is pressed and released, and &&
    // stops at the first request that fails.
    const bool sent = XTestFakeMotionEvent(connection, -1, point.x(), point.y(), CurrentTime) &&
                      XTestFakeButtonEvent(connection, 1, True, CurrentTime) &&
                      XTestFakeButtonEvent(connection, 1, False, CurrentTime);
    // XSync makes the server process the fake events before the connection closes.
    XSync(connection, False);
    XCloseDisplay(connection);
    return sent;
}

} // namespace
