/*
 * Runs the changelog window end to end on a private Xvfb display. It starts its own X server and
 * QApplication and shows the window. It checks the window's placement and size and saves a
 * screenshot to the test output folder. Then it sends a real Return key through XTest to mark the
 * release read, and checks that closing by the window marks nothing. pressReturn is declared early
 * and defined after the X11 headers, which must follow every Qt and GoogleTest include.
 */
#include "support/ChangelogWindowFixture.h"

#include "MarkdownExtensions/MarkdownView.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/XvfbServer.h"
#include "VestibarUI/ChangelogView.h"
#include "VestibarUI/ChangelogWindowContent.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <cstdlib>
#include <filesystem>

using namespace navorel;
using namespace navorel::testing;

namespace {

// An environment value wins when set and non-empty; otherwise the path fixed at build time is
// used.
std::filesystem::path outputFolder() {
    if (const char* folder = std::getenv("NAVOREL_TEST_OUTPUT_DIR"); folder && *folder) return folder;
    return NAVOREL_TEST_OUTPUT_DIR;
}

// Samples every third pixel in each direction and counts distinct colours. An unpainted window
// yields very few, so more than 40 is taken as drawn content.
int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

// Presses and releases Return on the X server, as a person at the keyboard.
bool pressReturn(const std::string& display);

// The empty SetUpTestSuite hides the fixture's own, so no application exists before the test
// points Qt at the Xvfb display.
class ChangelogWindowDesktopTest : public ChangelogWindowFixture {
protected:
    // This test makes its own application on its own X server.
    static void SetUpTestSuite() {}
};

} // namespace

TEST_F(ChangelogWindowDesktopTest, TheWindowOpensAtItsPlaceWithTheRenderedChangelog) {
    // A failed start reports the server's error text and ends the test.
    auto server = XvfbServer::start(1280, 900);
    if (!server) FAIL() << server.error();
    ScopedEnvironment environment;
    environment.set("QT_QPA_PLATFORM", "xcb");
    environment.set("DISPLAY", server->display());
    // Nothing of the user's desktop session is reached from here.
    environment.set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    environment.set("QT_ACCESSIBILITY", "0");
    PrivateRuntimeFolder runtimeFolder;
    int argc = 1;
    char name[] = "changelog-window-desktoptest";
    char* argv[] = {name, nullptr};
    {
        // This block destroys the controller and QApplication before the runtime folder, the
        // environment and the X server are torn down at function end.
        QApplication application(argc, argv);
        auto vestibar = makeVestibar();
        loadChangelog(*vestibar);
        QPixmap icon(128, 128);
        icon.fill(QColor(40, 120, 200));
        auto controller = makeController(vestibar, QIcon(icon));
        controller->show();
        QWidget* window = controller->window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));

        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        // The outer frame, not the client area, must sit at the available geometry's top-left plus
        // (200, 100).
        EXPECT_EQ(window->frameGeometry().topLeft(), visible.topLeft() + QPoint(200, 100));
        EXPECT_EQ(window->geometry().size(), QSize(650, 600));
        EXPECT_EQ(controller->content()->size(), QSize(650, 600));

        QImage shot;
        // Grabs the frame rectangle from the whole screen (window id 0) until it shows more than
        // 40 colours; the last grab is kept either way.
        const bool painted = waitFor([&] {
            const QRect frame = window->frameGeometry();
            shot = QGuiApplication::primaryScreen()
                       ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                       .toImage();
            return distinctColours(shot) > 40;
        });
        std::filesystem::create_directories(outputFolder());
        const auto path = outputFolder() / "changelog-window.png";
        // The shot is saved before the painted check, so a failing run still leaves the image to
        // inspect.
        ASSERT_TRUE(shot.save(QString::fromStdString(path.string())));
        EXPECT_TRUE(painted) << "the window shows no drawn content: " << path;
        EXPECT_EQ(shot.size(), QSize(650, 600));
        EXPECT_TRUE(controller->content()->documentContent()->markdownView()->isVisible());
        EXPECT_TRUE(controller->isVisible());

        // Return is the window's default action: "Mark as read".
        ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
        ASSERT_TRUE(pressReturn(server->display()));
        // The store holds the save until answerNext, so the window must still be up at this point.
        ASSERT_TRUE(waitFor([&] { return store->heldCount() == 1; }));
        store->answerNext();
        ASSERT_TRUE(waitFor([&] { return !controller->isVisible(); }));
        EXPECT_EQ(didClose, 1);
        // Exactly one checksum, the loaded changelog's own, was saved.
        EXPECT_EQ(store->saved, std::vector<std::string>{vestibar->changelogDocument()->checksum});

        // Shown again it is the same window, and its close button marks nothing.
        controller->show();
        ASSERT_TRUE(waitFor([&] { return window->windowHandle()->isExposed(); }));
        EXPECT_EQ(controller->window(), window);
        // Closing by the window counts as a close, yet the saved list stays at one entry.
        window->close();
        EXPECT_EQ(didClose, 2);
        EXPECT_FALSE(controller->isVisible());
        EXPECT_EQ(store->saved.size(), 1u);
        // The controller and its widgets go before the application object they depend on.
        controller.reset();
    }
}

// X11's headers define macros (None, Bool, Status) that clash with Qt's and
// GoogleTest's names, so they come last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Opens its own connection to the display and fakes a press, then a release, of Return's keycode.
// It returns false when the display can't be opened, the keysym has no keycode, or either event
// fails.
bool pressReturn(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return false;
    const KeyCode code = XKeysymToKeycode(connection, XK_Return);
    const bool sent = code != 0 && XTestFakeKeyEvent(connection, code, True, CurrentTime) &&
                      XTestFakeKeyEvent(connection, code, False, CurrentTime);
    // Flushes the queued fake events to the server before the connection closes.
    XSync(connection, False);
    XCloseDisplay(connection);
    return sent;
}

} // namespace
