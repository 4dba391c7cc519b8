/*
 * Builds one fake workspace with fixed installed applications and, through a global test
 * environment registered during static initialization, installs it as the workspace dependency
 * before the first test, then makes the shared target context manager and scans the supported
 * browsers, so every test sees that single scan.
 */
#include "support/InstalledApplications.h"

#include "BrowserHandling/SupportedBrowsers.h"
#include "BrowserHandling/TargetContextManager.h"
#include "Dependencies/DependencyValues.h"

#include <gtest/gtest.h>

namespace navorel {

std::shared_ptr<FakeWorkspace> installedApplicationsWorkspace() {
    // A function-local static, so the workspace is made on the first call and every later call
    // returns that same object.
    static const auto workspace = [] {
        auto made = std::make_shared<FakeWorkspace>();
        made->install("com.google.chrome", "/usr/share/applications/google-chrome.desktop", "Google Chrome");
        made->install("com.google.chrome", "/home/me/.local/share/applications/my-chrome.desktop", "My Chrome");
        made->install("org.gnome.gedit", "/usr/share/applications/org.gnome.gedit.desktop", "gedit");
        made->install("com.apple.safari", "/usr/share/applications/safari.desktop", "Safari");
        made->install("com.brave.browser", "/usr/share/applications/brave-browser.desktop", "Brave Browser");
        made->install("com.brave.browser", "/usr/share/applications/brave-browser.desktop", "Brave Browser");
        return made;
    }();
    return workspace;
}

namespace {
class InstalledApplicationsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // The workspace is set before the manager is made and the browsers are scanned, so that
        // the once-per-process scan finds these fake applications.
        DependencyValues::set<WorkspaceKey>(installedApplicationsWorkspace());
        TargetContextManager::shared();
        installedSupportedBrowsers();
    }
};

// Google Test takes ownership of the environment and calls its SetUp before the first test; the
// pointer is kept only so that the registration runs at static initialization.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new InstalledApplicationsEnvironment);
} // namespace

} // namespace navorel
