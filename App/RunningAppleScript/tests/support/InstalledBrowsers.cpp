/*
 * Registers a GoogleTest global environment that runs before any test. It fills a fake workspace
 * with three installed applications and runs the supported-browser scan while that workspace is
 * the active dependency.
 */
#include "support/InstalledBrowsers.h"

#include "BrowserHandling/SupportedBrowsers.h"
#include "BrowserHandling/TargetContextManager.h"
#include "Dependencies/DependencyValues.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace navorel::testing {

namespace {
class InstalledBrowsersEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        auto workspace = std::make_shared<FakeWorkspace>();
        workspace->install("com.google.chrome", "/usr/share/applications/google-chrome.desktop", "Google Chrome");
        workspace->install("org.gnome.gedit", "/usr/share/applications/org.gnome.gedit.desktop", "gedit");
        workspace->install("com.apple.safari", "/usr/share/applications/safari.desktop", "Safari");
        // The override lasts only until SetUp returns. The scan below must run inside that scope
        // to see the fake workspace.
        DependencyOverride<WorkspaceKey> installed(workspace);
        installedSupportedBrowsers();
    }
};

// Runs during static initialization, so the environment is in place before the test run starts.
// GoogleTest takes ownership of the object.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new InstalledBrowsersEnvironment);
} // namespace

} // namespace navorel::testing
