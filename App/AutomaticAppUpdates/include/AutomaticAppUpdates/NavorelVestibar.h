#pragma once

#include "Concurrency/Executor.h"
#include "UserDefaults/UserDefaults.h"
#include "Vestibar/EventStream.h"
#include "Vestibar/VestibarController.h"
#include "VestibarFeedUpdates/FeedUpdateService.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace navorel {

// The application's one composition of the update library: its
// configuration, the update service over our updater, the controller with
// its changelog store and legacy source, and the kind of launch. Used on the
// main executor.
class NavorelVestibar {
public:
    // What the composition is built from; the shared instance uses the
    // standard user defaults and the changelog among the application's
    // resources.
    struct Environment {
        std::shared_ptr<UserDefaults> defaults;
        std::optional<std::filesystem::path> changelogDocument;
        std::shared_ptr<Executor> mainExecutor;
    };

    // Made on first use, on the main executor, and kept for the process.
    static NavorelVestibar& shared();

    explicit NavorelVestibar(Environment environment);

    static VestibarConfiguration makeConfiguration(std::optional<std::filesystem::path> changelogDocument);

    const std::shared_ptr<VestibarController>& controller() const { return controller_; }
    const std::shared_ptr<FeedUpdateService>& updateService() const { return updateService_; }
    std::optional<LaunchContext> startupContext() const { return startupContext_; }

    // A visible launch is a user's launch for the rest of the process; a
    // hidden one counts only while no visible one was recorded.
    void recordLaunch(bool hidden);

    // Starts the library once with the recorded launch (a user's launch when
    // none was recorded) and routes its changelog announcements; `completion`
    // runs once the start-up has ended. Later calls only run `completion`.
    void bootstrap(std::function<void()> completion = {});
    // The visible launch can show the changelog now.
    void markLaunchPresentationReady();

    // The changelog window shows through this action, which its owner sets.
    void setChangelogPresenter(std::function<void()> present) { changelogPresenter_ = std::move(present); }
    void presentChangelog();

    // The library's diagnostics hook: every event becomes one error-tracking report.
    static void recordVestibarDiagnostic(const AccessDiagnosticEvent& event);

private:
    std::shared_ptr<Executor> executor_;
    std::shared_ptr<FeedUpdateService> updateService_;
    std::shared_ptr<VestibarController> controller_;
    std::optional<LaunchContext> startupContext_;
    bool didBootstrap_ = false;
    EventListening eventTask_;
    std::function<void()> changelogPresenter_;
};

} // namespace navorel
