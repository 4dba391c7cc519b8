#include "Workspace/LiveWorkspace.h"

#include "TestSupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {
const std::filesystem::path fixtures = std::filesystem::path(NAVOREL_TEST_SOURCE_DIR) / "tests/fixtures";

// A desktop with three data folders: the user's own, then "local", then
// "system"; programs come from the fixture's bin folder alone.
class FixtureDesktop : public ::testing::Test {
protected:
    FixtureDesktop() {
        environment.set("XDG_DATA_HOME", (fixtures / "data-home").string());
        environment.set("XDG_DATA_DIRS", (fixtures / "local").string() + ":relative/share:" + (fixtures / "system").string());
        environment.set("PATH", (fixtures / "bin").string());
        environment.set("DISPLAY", std::nullopt);
    }
    ScopedEnvironment environment;
    LiveWorkspace workspace;
};
} // namespace

TEST_F(FixtureDesktop, InstalledApplicationsAreTheRunnableEntriesFirstIDWinning) {
    const std::vector<InstalledApplication> expected{
        // The user's own Vivaldi entry hides the system's, whose program is missing.
        {"com.vivaldi.vivaldi", "Vivaldi", fixtures / "data-home/applications/vivaldi-stable.desktop"},
        {"aardvark", "aardvark notes", fixtures / "local/applications/aardvark.desktop"},
        {"org.chromium.chromium", "Chromium", fixtures / "system/applications/chromium.desktop"},
        {"com.google.chrome", "Google Chrome", fixtures / "system/applications/google-chrome.desktop"},
        // Known by the program it starts, whatever the entry is called.
        {"com.brave.browser", "Brave Browser", fixtures / "system/applications/kde/brave-web.desktop"},
    };
    // Left out: a hidden entry and the entries it shadows, an entry whose
    // program or TryExec is missing (Microsoft Edge among them), a link, and
    // an Exec line with an open quote.
    EXPECT_EQ(workspace.installedApplications(), expected);
}

TEST_F(FixtureDesktop, ApplicationsAreFoundByBundleIdentifierWithoutRegardToCase) {
    EXPECT_EQ(workspace.urlForApplication("com.google.chrome"), fixtures / "system/applications/google-chrome.desktop");
    EXPECT_EQ(workspace.urlForApplication("Com.Vivaldi.Vivaldi"), fixtures / "data-home/applications/vivaldi-stable.desktop");
    for (const auto* missing : {"com.microsoft.edgemac", "com.apple.safari", "org.gnome.gedit", "kde-brave-web"})
        EXPECT_EQ(workspace.urlForApplication(missing), std::nullopt) << missing;
}

TEST_F(FixtureDesktop, OpeningFailsForFilesThatCannotBeRun) {
    for (const auto& location : {fixtures / "system/applications/microsoft-edge.desktop",
                                 fixtures / "system/applications/safari.desktop", fixtures / "bin/chromium",
                                 fixtures / "system/applications/missing.desktop"}) {
        EXPECT_FALSE(workspace.openApplication(location)) << location;
    }
}

TEST_F(FixtureDesktop, WithoutADisplayNothingIsFrontmost) {
    EXPECT_EQ(workspace.frontmostApplication(), nullptr);
}
