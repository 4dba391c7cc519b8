#pragma once

#include "Concurrency/Executor.h"
#include "UserDefaults/UserDefaults.h"
#include "Vestibar/EventStream.h"
#include "Vestibar/VestibarController.h"
#include "VestibarFeedUpdates/FeedUpdateService.h"
#include "VestibarNotifications/UpdateNotificationAdapter.h"
#include "VestibarNotifications/UserNotificationCenterClient.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace navorel {

class VestibarChangelogWindowController;

// The application's one composition of the update library: its
// configuration, the update service over our updater, the controller with
// its changelog store and legacy source, the changelog ("What's New")
// window, and the kind of launch. Used on the main executor.
class NavorelVestibar {
public:
    // What the composition is built from; the shared instance uses the
    // standard user defaults and the changelog among the application's
    // resources.
    struct Environment {
        std::shared_ptr<UserDefaults> defaults;
        std::optional<std::filesystem::path> changelogDocument;
        std::shared_ptr<Executor> mainExecutor;
        // Where update notices go; none posts nothing.
        std::shared_ptr<UserNotificationCenterClient> notificationCenter = nullptr;
        // Sees every update event before the notice adapter does; may hold
        // the update loop (a modal alert) until it returns.
        std::function<void(const UpdateServiceEvent&)> updatePresentation = nullptr;
    };

    // Made on first use, on the main executor, and kept for the process.
    static NavorelVestibar& shared();

    explicit NavorelVestibar(Environment environment);
    ~NavorelVestibar();

    static VestibarConfiguration makeConfiguration(std::optional<std::filesystem::path> changelogDocument);

    const std::shared_ptr<VestibarController>& controller() const { return controller_; }
    const std::shared_ptr<FeedUpdateService>& updateService() const { return updateService_; }
    std::optional<LaunchContext> startupContext() const { return startupContext_; }

    // A visible launch is a user's launch for the rest of the process; a
    // hidden one counts only while no visible one was recorded.
    void recordLaunch(bool hidden);

    // Records the launch, then starts the library once (after both event
    // loops listen); `completion` runs once that start-up has ended, for a
    // later call too.
    void bootstrap(bool launchedHidden, std::function<void()> completion = {});
    // The controller's loop routes changelog announcements; the update loop
    // hands each update event to the update presentation, then to the notice
    // adapter, and takes the next only when both are done with it.
    void startEventLoopsIfNeeded();
    // Builds the notice adapter once: once a day per version, under the
    // bundle identifier, its record under "updates".
    void prepareNotificationAdapterIfNeeded();
    const std::shared_ptr<UpdateNotificationAdapter>& notificationAdapter() const { return notificationAdapter_; }
    // The visible launch can show the changelog now.
    void markLaunchPresentationReady();

    // Made with the composition; its window is built on the first show that
    // finds a loaded changelog.
    VestibarChangelogWindowController& changelogWindowController() const { return *changelogWindowController_; }
    void presentChangelog();
    // The changelog window's will-show action: the application takes its
    // place on the desktop and comes to the front.
    static void activateForChangelogWindow();

    // The library's diagnostics hook: every event becomes one error-tracking report.
    static void recordVestibarDiagnostic(const AccessDiagnosticEvent& event);

private:
    struct UpdateEventLoop;

    std::shared_ptr<Executor> executor_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<UserNotificationCenterClient> notificationCenter_;
    std::function<void(const UpdateServiceEvent&)> updatePresentation_;
    std::shared_ptr<UpdateNotificationAdapter> notificationAdapter_;
    std::shared_ptr<FeedUpdateService> updateService_;
    std::shared_ptr<VestibarController> controller_;
    std::optional<LaunchContext> startupContext_;
    enum class Startup { notStarted, running, finished };
    Startup startup_ = Startup::notStarted;
    std::vector<std::function<void()>> startupWaiters_;
    std::optional<EventListening> eventTask_;
    std::shared_ptr<UpdateEventLoop> updateEventTask_;
    std::unique_ptr<VestibarChangelogWindowController> changelogWindowController_;
};

} // namespace navorel
