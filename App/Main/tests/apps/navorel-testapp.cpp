// The application as tests launch it: the product's actions plus the
// diagnostic ones. Each start is recorded in the file that the test names, so
// that a test can count launches.

#include "Catalog/ActionCatalog.h"
#include "DiagnosticActions.h"
#include "Dependencies/DependencyValues.h"
#include "Keyboard/LiveKeyboardSystem.h"
#include "Main/Application.h"
#include "Main/CurrentShellHooks.h"
#include "VestibarFeedUpdates/FeedUpdaterSettings.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Each hook that a test watches also writes its name to the file that the
// test names, so that the test sees the operation happen.
navorel::ShellHooks hooksForTests() {
    auto hooks = navorel::currentShellHooks();
    const char* record = std::getenv("NAVOREL_TEST_HOOK_RECORD");
    if (!record) return hooks;
    const auto recording = [path = std::string(record)](const char* name, std::function<void()> operation) {
        return [path, name, operation] {
            std::ofstream(path, std::ios::app) << name << '\n';
            if (operation) operation();
        };
    };
    hooks.showMainWindowOnHome = recording("showMainWindowOnHome", hooks.showMainWindowOnHome);
    hooks.checkForUpdatesByUser = recording("checkForUpdatesByUser", hooks.checkForUpdatesByUser);
    return hooks;
}

} // namespace

int main(int argc, char** argv) {
    if (const char* record = std::getenv("NAVOREL_TEST_LAUNCH_RECORD")) {
        std::ofstream(record, std::ios::app) << ::getpid() << '\n';
    }
    // Key tests send the keys to an X server of their own.
    if (const char* display = std::getenv("NAVOREL_TEST_KEYBOARD_DISPLAY")) {
        navorel::DependencyValues::set<navorel::KeyboardSystemKey>(
            std::make_shared<navorel::LiveKeyboardSystem>(display));
    }
    // A whole launch (no test dependencies) reads the tests' update feed.
    if (const char* feed = std::getenv("NAVOREL_TEST_UPDATE_FEED_URL")) {
        navorel::DependencyValues::set<navorel::FeedUpdaterSettingsKey>(
            [live = navorel::FeedUpdaterSettingsKey::liveValue(), url = std::string(feed)](const std::string& installed) {
                auto settings = live(installed);
                settings.feedURL = url;
                return settings;
            });
    }
    return navorel::runApplication(argc, argv,
                                   {.registerActions =
                                        [](navorel::ActionRegistry& registry) {
                                            navorel::registerAllActions(registry);
                                            navorel::diagnostics::registerDiagnosticActions(registry);
                                        },
                                    .hooks = hooksForTests()});
}
