#pragma once

#include "Concurrency/Executor.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "Vestibar/AccessDiagnostics.h"
#include "Vestibar/ChangelogDocument.h"
#include "Vestibar/ChangelogStore.h"
#include "Vestibar/CommandCoordinator.h"
#include "Vestibar/EventBroadcaster.h"
#include "Vestibar/EventStream.h"
#include "Vestibar/UpdateService.h"
#include "Vestibar/VestibarConfiguration.h"
#include "Vestibar/VestibarEvent.h"
#include "Vestibar/VestibarState.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

namespace navorel {

class VestibarController;

// Keeps an observer of the controller registered while it lives.
class VestibarObservation {
public:
    VestibarObservation() = default;
    VestibarObservation(std::weak_ptr<VestibarController> controller, std::uint64_t id)
        : controller_(std::move(controller)), id_(id) {}
    VestibarObservation(VestibarObservation&& other) noexcept;
    VestibarObservation& operator=(VestibarObservation&& other) noexcept;
    VestibarObservation(const VestibarObservation&) = delete;
    VestibarObservation& operator=(const VestibarObservation&) = delete;
    ~VestibarObservation() { cancel(); }

    void cancel();

private:
    std::weak_ptr<VestibarController> controller_;
    std::uint64_t id_ = 0;
};

// The update library's façade: configured once by the application, started
// once, observed through its state and events. Everything it owns is touched
// on the main executor only; operations that finish later answer through a
// completion that runs there.
class VestibarController : public std::enable_shared_from_this<VestibarController> {
    struct Passkey {};

public:
    enum class Property { state, changelogDocument };

    // Starts nothing. Without a legacy source of the host's, a configuration
    // with a changelog gets one over the standard user defaults.
    static std::shared_ptr<VestibarController> create(VestibarConfiguration configuration, VestibarState state,
                                                      std::shared_ptr<UpdateService> updateService,
                                                      std::shared_ptr<ChangelogStore> changelogStore,
                                                      std::shared_ptr<LegacyChangelogSource> legacyChangelogSource,
                                                      AccessDiagnostics diagnostics, VestibarTimeSource timeSource,
                                                      std::shared_ptr<Executor> mainExecutor = dependency<MainExecutorKey>());

    VestibarController(Passkey, VestibarConfiguration configuration, VestibarState state,
                       std::shared_ptr<UpdateService> updateService, std::shared_ptr<ChangelogStore> changelogStore,
                       std::shared_ptr<LegacyChangelogSource> legacyChangelogSource, AccessDiagnostics diagnostics,
                       VestibarTimeSource timeSource, std::shared_ptr<Executor> mainExecutor);

    const VestibarState& state() const { return state_; }
    const std::optional<ChangelogDocument>& changelogDocument() const { return changelogDocument_; }
    const VestibarConfiguration& configuration() const { return configuration_; }

    // Calls `onChange` on the main executor after every change of `state`
    // (even to an equal value) and after every change of
    // `changelogDocument` to a different value.
    [[nodiscard]] VestibarObservation observe(std::function<void(Property)> onChange);

    // Runs the start-up once: legacy migration, the update service's
    // connection, the changelog's evaluation. Later calls complete at once.
    void start(LaunchContext context, std::function<void()> completion = {});
    // Connects the update service once.
    void startUpdates();
    // A user-initiated check, connecting the service first when needed.
    void checkForUpdates();
    // A new listener: every event from now on, the newest 32 kept untaken.
    EventStream<VestibarEvent> events();

    // Loads the shipped changelog, compares it with the last-seen checksum
    // and publishes the outcome. Never fails.
    void evaluateChangelog(LaunchContext context, std::function<void()> completion = {});
    // The application may now present the changelog; a pending one is announced.
    void markLaunchPresentationReady();
    // Stores the loaded changelog's checksum as seen. Answers the store's
    // failure; answers success without doing anything when there is nothing
    // to mark or a mark is in flight.
    void markChangelogRead(std::function<void(std::expected<void, std::error_code>)> completion);

private:
    friend class VestibarObservation;

    void onMain(std::function<void()> work);
    // Wraps a completion that may run on any thread so that its body runs
    // as a task of the main executor.
    template <class Result>
    std::function<void(Result)> resumingOnMain(std::function<void(Result)> body);

    void migrateLegacyKeys(std::function<void()> next);
    void handle(const UpdateServiceEvent& event);

    bool isLatestChangelogOperation(std::uint64_t token) const { return changelogOperationGeneration_ == token + 1; }
    void continueEvaluation(std::uint64_t token, LaunchContext context, ChangelogDocument document,
                            std::expected<std::optional<std::string>, std::error_code> lastSeen,
                            std::function<void()> completion);
    void applyUnavailableOutcome();
    void applyFailureOutcome();
    void applyCurrentOutcome(ChangelogDocument document);
    void presentPendingChangelogIfReady();

    void setUpdates(UpdateAvailability updates);
    void setChangelogStatus(ChangelogStatus status);
    void setChangelogDocument(std::optional<ChangelogDocument> document);
    void notify(Property property);

    VestibarState state_;
    std::optional<ChangelogDocument> changelogDocument_;
    const VestibarConfiguration configuration_;
    bool isLaunchPresentationReady_ = false;
    std::optional<std::string> pendingChangelogPresentationChecksum_;
    std::optional<std::string> presentedChangelogChecksum_;
    const AccessDiagnostics diagnostics_;
    const VestibarTimeSource timeSource_;
    const std::shared_ptr<Executor> executor_;
    CommandCoordinator commandCoordinator_;
    const std::shared_ptr<UpdateService> updateService_;
    const std::shared_ptr<ChangelogStore> changelogStore_;
    std::shared_ptr<LegacyChangelogSource> legacyChangelogSource_;
    bool didStart_ = false;
    std::uint64_t changelogOperationGeneration_ = 0;
    bool isMarkingChangelogRead_ = false;
    EventBroadcaster<VestibarEvent> eventBroadcaster_;
    EventListening updateEventTask_;
    bool didStartUpdates_ = false;

    std::map<std::uint64_t, std::function<void(Property)>> observers_;
    std::uint64_t nextObserverID_ = 0;
};

} // namespace navorel
