/*
 * A Google Test fixture that builds a library controller reading the fixture changelog, backed by
 * a held store and a fake user defaults, and builds window controllers over it whose show and
 * close callbacks increment counters. A test calls makeVestibar, then loadChangelog, then
 * makeController. The library posts its completions to the shared `main` executor, so they only
 * run when a test drains it, either directly or through waitFor, which also runs Qt's events.
 */
#pragma once

#include "support/HeldChangelogStore.h"

#include "Concurrency/QueueExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "QtTestSupport/QtTestApplication.h"
#include "UserDefaults/UserDefaults.h"
#include "Vestibar/VestibarController.h"
#include "VestibarUI/VestibarChangelogWindowController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace navorel::testing {

inline const std::filesystem::path changelogFixture = NAVOREL_TEST_SOURCE_DIR "/tests/fixtures/Changelog-Production.md";

// A library controller over the fixture changelog and a store whose saves
// wait for the test, with a window controller that counts its callbacks.
class ChangelogWindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureQtApplication(); }

    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    std::shared_ptr<FakeUserDefaults> defaults = std::make_shared<FakeUserDefaults>();
    // Declared after `defaults`, so the fake already exists when the override is built; it holds
    // for the whole test.
    DependencyOverride<UserDefaultsKey> defaultsOverride{defaults};
    std::shared_ptr<HeldChangelogStore> store = std::make_shared<HeldChangelogStore>();
    int willShow = 0;
    int didClose = 0;

    std::shared_ptr<VestibarController> makeVestibar(std::optional<std::string> fullReleaseNotesURL =
                                                         "https://fernquill.com/navorel/changes",
                                                     std::string appName = "Example", std::string version = "3.1") {
        // Reset on every call, so each controller starts from the same stored checksum, whatever
        // earlier saves wrote.
        store->checksum = "an older changelog";
        VestibarConfiguration configuration{
            AppIdentity{std::move(appName), "com.fernquill.navorel", std::move(version), "310"},
            DistributionTrack::production, ApplicationPresentationStyle::mostlyHeadless,
            ChangelogConfiguration{changelogFixture, "3.1", "What's New", std::move(fullReleaseNotesURL), false}};
        return VestibarController::create(configuration, VestibarState::initial(), nullptr, store, nullptr,
                                          AccessDiagnostics::none(), VestibarTimeSource::live(), main);
    }

    void loadChangelog(VestibarController& vestibar) {
        bool done = false;
        vestibar.evaluateChangelog(LaunchContext::userInitiated, [&] { done = true; });
        // The completion is posted to `main`, so `done` stays false until the queue is drained.
        main->drain();
        // In a void helper, a failed ASSERT only returns from this helper and not from the test.
        ASSERT_TRUE(done);
        ASSERT_TRUE(vestibar.changelogDocument().has_value());
    }

    std::unique_ptr<VestibarChangelogWindowController> makeController(std::shared_ptr<VestibarController> vestibar,
                                                                      QIcon icon = {}) {
        auto controller = std::make_unique<VestibarChangelogWindowController>(
            std::move(vestibar), std::move(icon), [this] { ++willShow; }, [this] { ++didClose; });
        // Frame saving goes to the same fake defaults that the dependency override installs, not
        // to real settings.
        controller->frameDefaults = defaults;
        return controller;
    }

    // Runs the library's main-thread tasks and Qt's events until `condition`.
    bool waitFor(const std::function<bool()>& condition) {
        return processEventsUntil([&] {
            // Drained on every poll, because Qt events can post new library tasks that the
            // condition waits on.
            main->drain();
            return condition();
        });
    }
};

} // namespace navorel::testing
