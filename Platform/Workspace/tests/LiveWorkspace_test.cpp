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

// An entry left out only because the command it runs is missing is told,
// with that command; every other entry that is no installed application is not.
TEST_F(FixtureDesktop, AnEntryWhoseCommandIsMissingNamesTheCommand) {
    const std::vector<std::pair<const char*, std::optional<EntryWithoutCommand>>> cases{
        {"nothing", EntryWithoutCommand{fixtures / "system/applications/nothing.desktop", "Needs A Missing Tool", "missing-tool"}},
        {"microsoft-edge", EntryWithoutCommand{fixtures / "system/applications/microsoft-edge.desktop", "Microsoft Edge",
                                               "microsoft-edge"}},
        // The user's own entry of the id stands, and its program is there.
        {"vivaldi-stable", std::nullopt},
        {"org.gnome.gedit", std::nullopt},  // hidden by the user's own entry
        {"aardvark", std::nullopt},         // installed
        {"bad-quote", std::nullopt},        // no Exec line that can be run
        {"safari", std::nullopt},           // no application
        {"absent", std::nullopt},
    };
    for (const auto& [identifier, expected] : cases) EXPECT_EQ(workspace.entryMissingItsCommand(identifier), expected) << identifier;
}

TEST_F(FixtureDesktop, WithoutADisplayNothingIsFrontmost) {
    EXPECT_EQ(workspace.frontmostApplication(), nullptr);
}
