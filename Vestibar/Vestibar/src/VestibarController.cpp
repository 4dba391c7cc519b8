/*
 * Holds the Vestibar state and drives start-up, update events and the changelog lifecycle. Work
 * runs on the main executor: onMain runs inline when already there, and replies from the store and
 * the migration are posted back through resumingOnMain. start queues one command that migrates
 * legacy changelog keys, starts the update service and evaluates the changelog. Changelog steps
 * carry a generation token, and every change to the state or document is reported to observers by
 * property.
 */
#include "Vestibar/VestibarController.h"

#include "UserDefaults/UserDefaults.h"

namespace navorel {

// The moved-from handle's pointer is reset, so its cancel no longer reaches the controller.
VestibarObservation::VestibarObservation(VestibarObservation&& other) noexcept
    : controller_(std::move(other.controller_)), id_(other.id_) {
    other.controller_.reset();
}

VestibarObservation& VestibarObservation::operator=(VestibarObservation&& other) noexcept {
    if (this != &other) {
        // This handle drops its own observer before it takes over the other's registration.
        cancel();
        controller_ = std::move(other.controller_);
        id_ = other.id_;
        other.controller_.reset();
    }
    return *this;
}

void VestibarObservation::cancel() {
    // If the controller is already gone, the lock fails and there is nothing to erase. Because the
    // pointer is reset afterwards, a second cancel does nothing.
    if (auto controller = controller_.lock()) controller->observers_.erase(id_);
    controller_.reset();
}

std::shared_ptr<VestibarController> VestibarController::create(
    VestibarConfiguration configuration, VestibarState state, std::shared_ptr<UpdateService> updateService,
    std::shared_ptr<ChangelogStore> changelogStore, std::shared_ptr<LegacyChangelogSource> legacyChangelogSource,
    AccessDiagnostics diagnostics, VestibarTimeSource timeSource, std::shared_ptr<Executor> mainExecutor) {
    // The controller is built inside a shared_ptr, which its methods need for shared_from_this and
    // weak_from_this.
    return std::make_shared<VestibarController>(Passkey{}, std::move(configuration), std::move(state),
                                                std::move(updateService), std::move(changelogStore),
                                                std::move(legacyChangelogSource), std::move(diagnostics),
                                                std::move(timeSource), std::move(mainExecutor));
}

VestibarController::VestibarController(Passkey, VestibarConfiguration configuration, VestibarState state,
                                       std::shared_ptr<UpdateService> updateService,
                                       std::shared_ptr<ChangelogStore> changelogStore,
                                       std::shared_ptr<LegacyChangelogSource> legacyChangelogSource,
                                       AccessDiagnostics diagnostics, VestibarTimeSource timeSource,
                                       std::shared_ptr<Executor> mainExecutor)
    : state_(std::move(state)),
      configuration_(std::move(configuration)),
      diagnostics_(std::move(diagnostics)),
      timeSource_(std::move(timeSource)),
      executor_(std::move(mainExecutor)),
      commandCoordinator_(executor_),
      updateService_(std::move(updateService)),
      changelogStore_(std::move(changelogStore)),
      legacyChangelogSource_(std::move(legacyChangelogSource)),
      eventBroadcaster_(executor_) {
    // A legacy source backed by user defaults is created only when a changelog is configured and
    // none was passed in.
    if (!legacyChangelogSource_ && configuration_.changelog)
        legacyChangelogSource_ = std::make_shared<UserDefaultsLegacyChangelogSource>(dependency<UserDefaultsKey>());
}

VestibarObservation VestibarController::observe(std::function<void(Property)> onChange) {
    // Ids only grow, so a cancelled id is never reused. The handle holds a weak pointer and does
    // not keep the controller alive.
    const std::uint64_t id = nextObserverID_++;
    observers_.emplace(id, std::move(onChange));
    return VestibarObservation(weak_from_this(), id);
}

void VestibarController::onMain(std::function<void()> work) {
    if (executor_->isCurrent()) work();
    else executor_->post(std::move(work));
}

template <class Result>
std::function<void(Result)> VestibarController::resumingOnMain(std::function<void(Result)> body) {
    // This always posts, even on the main executor, so the body never runs inside the caller's
    // stack. The store's completions, for instance, are called directly from inside loadChecksum
    // and saveChecksum.
    return [executor = executor_, body = std::move(body)](Result result) {
        executor->post([body, result = std::move(result)]() mutable { body(std::move(result)); });
    };
}

// Start-up

void VestibarController::start(LaunchContext context, std::function<void()> completion) {
    onMain([self = shared_from_this(), context, completion = std::move(completion)]() mutable {
        // A repeated start completes at once, even while the first start's command is still
        // running.
        if (self->didStart_) {
            if (completion) completion();
            return;
        }
        self->didStart_ = true;
        self->commandCoordinator_.enqueue<void>(
            [self, context](std::stop_token, std::function<void()> done) {
                if (self->diagnostics_.record) self->diagnostics_.record(AccessDiagnosticEvent::operation("vestibar.start"));
                // Migration runs first so that the changelog evaluation reads a checksum already
                // moved from the legacy keys. done is handed on, so the queued command ends only
                // when the evaluation finishes.
                self->migrateLegacyKeys([self, context, done = std::move(done)]() mutable {
                    self->startUpdates();
                    self->evaluateChangelog(context, std::move(done));
                });
            },
            [completion = std::move(completion)] {
                if (completion) completion();
            });
    });
}

void VestibarController::migrateLegacyKeys(std::function<void()> next) {
    // Without a store or a legacy source there is nothing to migrate, and start-up goes straight
    // on.
    if (!changelogStore_ || !legacyChangelogSource_) return next();
    using Result = std::expected<LegacyChangelogMigrationResult, std::error_code>;
    LegacyChangelogMigration().migrate(
        changelogStore_, legacyChangelogSource_,
        resumingOnMain<Result>([self = shared_from_this(), next = std::move(next)](Result result) {
            // A failed migration is recorded but does not stop start-up.
            if (!result && self->diagnostics_.record)
                self->diagnostics_.record(AccessDiagnosticEvent::failure("migration.changelog"));
            next();
        }));
}

// Update service

void VestibarController::startUpdates() {
    // The didStartUpdates_ flag lets both start and checkForUpdates call this while the service is
    // started only once.
    if (!updateService_ || didStartUpdates_) return;
    didStartUpdates_ = true;
    // Subscribe before starting so that nothing the start causes is missed.
    auto stream = updateService_->events();
    updateEventTask_ = std::move(stream).listen(executor_, [weak = weak_from_this()](const UpdateServiceEvent& event) {
        auto self = weak.lock();
        // Returns false once the controller has been destroyed. The weak capture keeps the
        // listener from holding the controller alive.
        if (!self) return false;
        self->handle(event);
        return true;
    });
    updateService_->start();
}

void VestibarController::checkForUpdates() {
    startUpdates();
    // Without an update service the check does nothing.
    if (updateService_) updateService_->checkForUpdates(UpdateCheckOrigin::userInitiated);
}

void VestibarController::handle(const UpdateServiceEvent& event) {
    // Event kinds not listed here are ignored.
    if (auto changed = event.as<UpdateServiceEvent::AvailabilityChanged>()) {
        setUpdates(changed->availability);
    } else if (auto found = event.as<UpdateServiceEvent::ScheduledUpdateFound>()) {
        eventBroadcaster_.broadcast(VestibarEvent::scheduledUpdateFound(found->release));
    } else if (auto attention = event.as<UpdateServiceEvent::AttentionReceived>()) {
        eventBroadcaster_.broadcast(VestibarEvent::updateAttentionReceived(attention->id));
    } else if (event.is<UpdateServiceEvent::SessionFinished>()) {
        eventBroadcaster_.broadcast(VestibarEvent::updateSessionFinished());
    }
}

EventStream<VestibarEvent> VestibarController::events() { return eventBroadcaster_.stream(); }

// Changelog

void VestibarController::evaluateChangelog(LaunchContext context, std::function<void()> completion) {
    onMain([self = shared_from_this(), context, completion = std::move(completion)]() mutable {
        auto finish = [&completion] {
            if (completion) completion();
        };
        // No evaluation starts while a mark-as-read save is in flight.
        if (self->isMarkingChangelogRead_) return finish();
        // The token is the generation value before the increment. Later steps act on their result
        // only while isLatestChangelogOperation(token) holds.
        const std::uint64_t token = self->changelogOperationGeneration_++;

        const auto& changelog = self->configuration_.changelog;
        // A missing configuration, store or document path gives the unavailable outcome, which
        // also forgets what was presented. A document that fails to load instead gets the failure
        // outcome, which keeps presentedChangelogChecksum_.
        if (!changelog || !self->changelogStore_ || !changelog->documentURL) {
            self->applyUnavailableOutcome();
            return finish();
        }
        auto document = ChangelogDocument::load(*changelog->documentURL, changelog->version, changelog->title);
        if (!document) {
            self->applyFailureOutcome();
            return finish();
        }
        using Loaded = std::expected<std::optional<std::string>, std::error_code>;
        self->changelogStore_->loadChecksum(self->resumingOnMain<Loaded>(
            [self, token, context, document = std::move(*document), completion = std::move(completion)](Loaded lastSeen) mutable {
                self->continueEvaluation(token, context, std::move(document), std::move(lastSeen), std::move(completion));
            }));
    });
}

void VestibarController::continueEvaluation(std::uint64_t token, LaunchContext context, ChangelogDocument document,
                                            std::expected<std::optional<std::string>, std::error_code> lastSeen,
                                            std::function<void()> completion) {
    auto finish = [&completion] {
        if (completion) completion();
    };
    // A read error changes state only for the latest operation, but the completion runs either
    // way.
    if (!lastSeen) {
        if (isLatestChangelogOperation(token)) applyFailureOutcome();
        return finish();
    }
    if (!isLatestChangelogOperation(token)) return finish();

    if (!*lastSeen) {
        // A first launch records what it ships and shows nothing.
        using Saved = std::expected<void, std::error_code>;
        // The checksum is copied before document is moved into the callback.
        const std::string checksum = document.checksum;
        changelogStore_->saveChecksum(checksum, resumingOnMain<Saved>([self = shared_from_this(), token,
                                                                       document = std::move(document),
                                                                       completion = std::move(completion)](Saved saved) mutable {
            // A failed save shows the changelog as unavailable rather than current.
            if (self->isLatestChangelogOperation(token)) {
                if (saved) self->applyCurrentOutcome(std::move(document));
                else self->applyFailureOutcome();
            }
            if (completion) completion();
        }));
        return;
    }

    const auto& changelog = *configuration_.changelog;
    const auto evaluation = ChangelogPolicy().evaluate(document, *lastSeen, context, changelog.presentsOnRestoredLaunch);
    if (evaluation.status.is<ChangelogStatus::Current>()) {
        applyCurrentOutcome(std::move(document));
        return finish();
    }

    const ChangelogSummary summary = document.summary();
    const std::string checksum = document.checksum;
    setChangelogDocument(std::move(document));
    // A changelog already presented during this controller's lifetime keeps the presented status
    // and is not shown again.
    if (presentedChangelogChecksum_ == checksum) {
        pendingChangelogPresentationChecksum_.reset();
        setChangelogStatus(ChangelogStatus::presented(summary));
        return finish();
    }
    setChangelogStatus(ChangelogStatus::unread(summary));
    // The checksum is kept pending only when the policy asks for presentation. Otherwise the
    // changelog just shows as unread.
    pendingChangelogPresentationChecksum_ = evaluation.shouldPresent ? std::optional(checksum) : std::nullopt;
    presentPendingChangelogIfReady();
    finish();
}

void VestibarController::applyUnavailableOutcome() {
    setChangelogDocument(std::nullopt);
    pendingChangelogPresentationChecksum_.reset();
    presentedChangelogChecksum_.reset();
    setChangelogStatus(ChangelogStatus::unavailable());
}

// Unlike applyUnavailableOutcome, this keeps presentedChangelogChecksum_ and records a
// "changelog.load" failure.
void VestibarController::applyFailureOutcome() {
    setChangelogDocument(std::nullopt);
    pendingChangelogPresentationChecksum_.reset();
    setChangelogStatus(ChangelogStatus::unavailable());
    if (diagnostics_.record) diagnostics_.record(AccessDiagnosticEvent::failure("changelog.load"));
}

void VestibarController::applyCurrentOutcome(ChangelogDocument document) {
    setChangelogDocument(std::move(document));
    pendingChangelogPresentationChecksum_.reset();
    presentedChangelogChecksum_.reset();
    setChangelogStatus(ChangelogStatus::current());
}

void VestibarController::presentPendingChangelogIfReady() {
    // Presentation waits for both markLaunchPresentationReady and a loaded document.
    if (!isLaunchPresentationReady_ || !changelogDocument_) return;
    const std::string& checksum = changelogDocument_->checksum;
    // The pending checksum must match the current document, and each checksum is presented at most
    // once. For example, a pending "a" with document "b" does nothing.
    if (pendingChangelogPresentationChecksum_ != checksum) return;
    if (presentedChangelogChecksum_ == checksum) return;
    pendingChangelogPresentationChecksum_.reset();
    // Recording the presented checksum before broadcasting means a later evaluation of the same
    // checksum keeps the presented status.
    presentedChangelogChecksum_ = checksum;
    const ChangelogSummary summary = changelogDocument_->summary();
    setChangelogStatus(ChangelogStatus::presented(summary));
    eventBroadcaster_.broadcast(VestibarEvent::changelogBecameAvailable(summary));
}

void VestibarController::markLaunchPresentationReady() {
    isLaunchPresentationReady_ = true;
    presentPendingChangelogIfReady();
}

void VestibarController::markChangelogRead(std::function<void(std::expected<void, std::error_code>)> completion) {
    onMain([self = shared_from_this(), completion = std::move(completion)]() mutable {
        auto answer = [&completion](std::expected<void, std::error_code> result) {
            if (completion) completion(std::move(result));
        };
        // With no document, no store, or a save already running, this answers success without
        // saving.
        if (!self->changelogDocument_ || !self->changelogStore_ || self->isMarkingChangelogRead_) return answer({});
        self->isMarkingChangelogRead_ = true;
        // Bumping the generation moves it past every token that evaluateChangelog has already
        // handed out.
        ++self->changelogOperationGeneration_;
        using Saved = std::expected<void, std::error_code>;
        self->changelogStore_->saveChecksum(
            self->changelogDocument_->checksum,
            self->resumingOnMain<Saved>([self, completion = std::move(completion)](Saved saved) mutable {
                if (saved) {
                    ++self->changelogOperationGeneration_;
                    self->pendingChangelogPresentationChecksum_.reset();
                    self->presentedChangelogChecksum_.reset();
                    self->setChangelogStatus(ChangelogStatus::current());
                }
                // The flag is cleared on failure too. A failed save leaves the status untouched
                // and passes the error to the completion.
                self->isMarkingChangelogRead_ = false;
                if (completion) completion(std::move(saved));
            }));
    });
}

// Observation

void VestibarController::setUpdates(UpdateAvailability updates) {
    state_.updates = std::move(updates);
    notify(Property::state);
}

void VestibarController::setChangelogStatus(ChangelogStatus status) {
    state_.changelog = std::move(status);
    notify(Property::state);
}

void VestibarController::setChangelogDocument(std::optional<ChangelogDocument> document) {
    // An equal document causes no notification, whereas setUpdates and setChangelogStatus always
    // notify.
    if (document == changelogDocument_) return;
    changelogDocument_ = std::move(document);
    notify(Property::changelogDocument);
}

void VestibarController::notify(Property property) {
    // An observer may add or drop observers while it is told.
    const auto observers = observers_;
    // An observer removed during the loop is still called this round, because the copy still holds
    // it.
    for (const auto& [id, onChange] : observers) onChange(property);
}

} // namespace navorel
