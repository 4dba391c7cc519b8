#include "BrowserHandling/SupportedBrowsers.h"
#include "BrowserHandling/TargetContextManager.h"

#include "Workspace/LiveWorkspace.h"
#include "TestSupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {
// The desktop-entry fixture of the workspace layer: Chromium, Google Chrome,
// Brave Browser (under an entry of another name) and Vivaldi (through the
// user's own entry) can run; Microsoft Edge's entry names a program that is
// not there; Safari is only a link.
const std::filesystem::path fixtures =
    std::filesystem::path(NAVOREL_TEST_SOURCE_DIR) / "../../Platform/Workspace/tests/fixtures";
} // namespace

TEST(InstalledApplicationScan, FindsTheSupportedBrowsersWhoseDesktopEntriesCanRun) {
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", (fixtures / "data-home").lexically_normal().string());
    environment.set("XDG_DATA_DIRS",
                    (fixtures / "local").lexically_normal().string() + ":" + (fixtures / "system").lexically_normal().string());
    environment.set("PATH", (fixtures / "bin").lexically_normal().string());

    LiveWorkspace workspace;
    const TargetContextManager manager(workspace);
    EXPECT_EQ(std::vector<TargetContext>(manager.installedApps().begin(), manager.installedApps().end()),
              (std::vector<TargetContext>{TargetContext("aardvark", "aardvark notes"),
                                          TargetContext("com.brave.browser", "Brave Browser"),
                                          TargetContext("org.chromium.chromium", "Chromium"),
                                          TargetContext("com.google.chrome", "Google Chrome"),
                                          TargetContext("com.vivaldi.vivaldi", "Vivaldi")}));

    const auto installed = supportedBrowsersAmong(manager.installedApps());
    EXPECT_EQ(std::vector<TargetContext>(installed.begin(), installed.end()),
              (std::vector<TargetContext>{TargetContext("com.brave.browser", "Brave Browser"),
                                          TargetContext("org.chromium.chromium", "Chromium"),
                                          TargetContext("com.google.chrome", "Google Chrome"),
                                          TargetContext("com.vivaldi.vivaldi", "Vivaldi")}));
}
