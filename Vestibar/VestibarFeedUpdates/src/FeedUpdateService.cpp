/*
 * Implements the update service on top of the updater. checkForUpdates marks discovery active,
 * publishes a checking state and starts either an information-only check or a background check.
 * The updater's callbacks then arrive in order: bestValidUpdate maps the feed and stages the
 * policy's choice, didFindValidUpdate or didNotFindUpdate publish that choice and follow it up,
 * and didFinishUpdateCycle clears the check state, reports a failure or opens a pending window.
 * The updater, its controller and the user-driver delegate are built on first use. The shared
 * flags carry no locks and rely on every call running on the main executor.
 */
#include "VestibarFeedUpdates/FeedUpdateService.h"

#include "VestibarFeedUpdates/FeedUpdaterSettings.h"

#include <unordered_map>

namespace navorel {

std::shared_ptr<FeedUpdateService> FeedUpdateService::create(std::string currentVersion, std::function<VestibarDate()> now,
                                                             std::shared_ptr<FeedUpdaterDriving> injectedDriver,
                                                             std::shared_ptr<Executor> mainExecutor) {
    // The private Passkey confines construction to create, so every service is owned by a shared
    // pointer, which the weak_from_this and shared_from_this calls below need.
    return std::make_shared<FeedUpdateService>(Passkey{}, std::move(currentVersion), std::move(now),
                                               std::move(injectedDriver), std::move(mainExecutor));
}

FeedUpdateService::FeedUpdateService(Passkey, std::string currentVersion, std::function<VestibarDate()> now,
                                     std::shared_ptr<FeedUpdaterDriving> injectedDriver,
                                     std::shared_ptr<Executor> mainExecutor)
    : currentVersion_(std::move(currentVersion)), now_(std::move(now)), injectedDriver_(std::move(injectedDriver)),
      executor_(std::move(mainExecutor)) {}

// Driver and updater

FeedUpdaterDriving& FeedUpdateService::driver() {
    // An injected driver bypasses the updater entirely, so no settings, controller or delegate are
    // ever built.
    if (injectedDriver_) return *injectedDriver_;
    return liveDriver();
}

std::shared_ptr<FeedUserDriverDelegate> FeedUpdateService::userDriverDelegate() {
    if (!userDriverDelegate_) {
        // The updater keeps these functions: they reach the service weakly.
        std::weak_ptr<FeedUpdateService> weak = weak_from_this();
        userDriverDelegate_ = std::make_shared<FeedUserDriverDelegate>(
            [weak](const UpdateRelease& release) {
                if (auto self = weak.lock()) self->handleScheduledUpdate(release);
            },
            [weak](const UpdateRelease::ID& id) {
                if (auto self = weak.lock()) self->receiveAttention(id);
            },
            [weak] {
                if (auto self = weak.lock()) self->finishUpdateSession();
            },
            [weak] {
                if (auto self = weak.lock()) self->beginUpdateSession();
            });
    }
    return userDriverDelegate_;
}

std::shared_ptr<StandardUpdaterController> FeedUpdateService::updaterController() {
    if (!updaterController_) {
        auto delegate = userDriverDelegate();
        // The settings are read from the dependency only at this first use, with the current
        // version passed as the installed version.
        auto settings = dependency<FeedUpdaterSettingsKey>()(currentVersion_);
        // The controller receives the service and the delegate only as weak pointers.
        // userDriverDelegate_ keeps the delegate alive as long as the service.
        updaterController_ = std::make_shared<StandardUpdaterController>(
            std::move(settings), std::weak_ptr<UpdaterDelegate>(shared_from_this()),
            std::weak_ptr<StandardUserDriverDelegate>(delegate));
    }
    return updaterController_;
}

StandardFeedUpdaterDriver& FeedUpdateService::liveDriver() {
    if (!liveDriver_) liveDriver_ = std::make_unique<StandardFeedUpdaterDriver>(updaterController());
    return *liveDriver_;
}

// UpdateService

void FeedUpdateService::start() { driver().startUpdater(); }

void FeedUpdateService::checkForUpdates(UpdateCheckOrigin origin) {
    // A check in progress absorbs every new request, whatever its origin.
    if (isDiscoveryActive_) return;
    if (isUpdateSessionActive_) {
        // During a session, a user request goes straight to the updater's interactive check. It is
        // not tracked as discovery, so availability stays unchanged.
        if (origin == UpdateCheckOrigin::userInitiated) driver().checkForUpdates();
        return;
    }
    // The state of the previous check is cleared before the new one is flagged, so leftover
    // staging or a pending window cannot carry over into it.
    activeOrigin_ = origin;
    stagedSelection_.reset();
    pendingUserPresentation_ = false;
    isDiscoveryActive_ = true;
    availability_ = UpdateAvailability::checking(origin);
    broadcast(UpdateServiceEvent::availabilityChanged(availability_));
    // A user check only asks for information; followUpUserInitiatedCheck opens the window once the
    // result is installable. A scheduled check runs in the background, where the user-driver
    // delegate decides what the updater shows.
    if (origin == UpdateCheckOrigin::userInitiated) driver().checkForUpdateInformation();
    else driver().checkForUpdatesInBackground();
}

EventStream<UpdateServiceEvent> FeedUpdateService::events() {
    // Identities only grow, so the identity of a removed listener is never handed out again.
    const std::uint64_t id = nextListenerID_++;
    auto [stream, continuation] = EventStream<UpdateServiceEvent>::make(std::nullopt);
    continuations_.emplace(id, continuation);
    // The listener may stop on any thread; the table belongs to the main executor.
    continuation.onTermination([id, weak = weak_from_this(), executor = executor_] {
        // Removal is posted to the main executor and holds the service weakly, so a service that
        // is already destroyed is never touched.
        executor->post([id, weak] {
            if (auto self = weak.lock()) self->continuations_.erase(id);
        });
    });
    return std::move(stream);
}

void FeedUpdateService::broadcast(const UpdateServiceEvent& event) {
    // Sends the event to every registered continuation, in order of listener identity.
    for (const auto& [id, continuation] : continuations_) continuation.yield(event);
}

// Evaluation and publication

UpdateAvailability FeedUpdateService::evaluate(const std::vector<UpdateRelease>& releases) const {
    // No channel is allowed: a release that names one is never offered.
    return policy_.select(releases, currentVersion_, {}, now_());
}

// Replaces any earlier staged value. Nothing is published until didFindValidUpdate or
// didNotFindUpdate arrives.
void FeedUpdateService::stageSelection(const std::vector<UpdateRelease>& releases) { stagedSelection_ = evaluate(releases); }

void FeedUpdateService::publishStagedSelection() {
    // A second call, or a call after finishUpdateCycle has cleared the stage, does nothing.
    if (!stagedSelection_) return;
    auto value = std::move(*stagedSelection_);
    stagedSelection_.reset();
    const auto origin = activeOrigin_;
    availability_ = value;
    broadcast(UpdateServiceEvent::availabilityChanged(value));
    // The follow-up runs after listeners have seen the new availability, because it may start a
    // session or announce a scheduled update.
    followUp(value, origin);
}

void FeedUpdateService::publishEvaluation(const std::vector<UpdateRelease>& releases, UpdateCheckOrigin origin) {
    availability_ = evaluate(releases);
    const auto value = availability_;
    broadcast(UpdateServiceEvent::availabilityChanged(value));
    followUp(value, origin);
}

void FeedUpdateService::handleNoUpdateFound() {
    // A value staged in bestValidUpdate is published even when the updater reports that nothing
    // was found. Without one, an empty release list is evaluated so the policy still produces an
    // outcome.
    if (stagedSelection_) publishStagedSelection();
    else publishEvaluation({}, activeOrigin_);
}

void FeedUpdateService::followUp(const UpdateAvailability& value, UpdateCheckOrigin origin) {
    if (origin == UpdateCheckOrigin::userInitiated) followUpUserInitiatedCheck(value);
    else followUpScheduledCheck(value);
}

void FeedUpdateService::followUpUserInitiatedCheck(const UpdateAvailability& value) {
    // Any outcome that is not installable cancels a window that was waiting to open.
    if (!value.is<UpdateAvailability::Installable>()) {
        pendingUserPresentation_ = false;
        return;
    }
    // An active session already has the updater's window, so no second one is requested.
    if (isUpdateSessionActive_) return;
    // The check is still running: the window opens once its cycle has ended.
    if (isDiscoveryActive_) {
        pendingUserPresentation_ = true;
        return;
    }
    // The session is marked before the updater is asked, so later checks take the session path in
    // checkForUpdates.
    isUpdateSessionActive_ = true;
    driver().checkForUpdates();
}

void FeedUpdateService::followUpScheduledCheck(const UpdateAvailability& value) {
    // Repeated scheduled checks that find the same release announce it once; the second check
    // returns here.
    if (lastScheduledAvailability_ && *lastScheduledAvailability_ == value) return;
    // Only an available outcome is remembered. After an up-to-date result, the same release found
    // again is announced again.
    lastScheduledAvailability_ = value.isAvailable() ? std::optional(value) : std::nullopt;
    if (auto installable = value.as<UpdateAvailability::Installable>()) {
        // The updater shows critical and information-only releases itself.
        if (!installable->release.isCritical && !installable->release.isInformationOnly) {
            broadcast(UpdateServiceEvent::scheduledUpdateFound(installable->release));
        }
    }
}

void FeedUpdateService::finishUpdateCycle(const std::optional<UpdaterError>& error) {
    // A failure counts only while nothing beyond checking has been published. An error that
    // arrives after didNotFindUpdate has published a result leaves that result in place.
    const bool failed = error.has_value() && isDiscoveryActive_ && availability_.is<UpdateAvailability::Checking>();
    // The flag is read before the reset below, which clears it.
    const bool presentationWasPending = pendingUserPresentation_;
    stagedSelection_.reset();
    pendingUserPresentation_ = false;
    isDiscoveryActive_ = false;
    if (failed) {
        availability_ = UpdateAvailability::failed(UpdateCheckFailure::unavailable);
        broadcast(UpdateServiceEvent::availabilityChanged(availability_));
    } else if (presentationWasPending && !isUpdateSessionActive_) {
        isUpdateSessionActive_ = true;
        driver().checkForUpdates();
    }
}

// Session and attention

void FeedUpdateService::handleScheduledUpdate(const UpdateRelease& release) {
    // The session is marked before the duplicate test, so it begins even when no event is sent.
    isUpdateSessionActive_ = true;
    if (lastScheduledAvailability_) {
        if (auto installable = lastScheduledAvailability_->as<UpdateAvailability::Installable>();
            installable && installable->release.id.rawValue == release.id.rawValue) {
            return; // announced by the scheduled follow-up already
        }
    }
    broadcast(UpdateServiceEvent::scheduledUpdateFound(release));
}

void FeedUpdateService::receiveAttention(const UpdateRelease::ID& id) {
    broadcast(UpdateServiceEvent::attentionReceived(id));
}

void FeedUpdateService::beginUpdateSession() { isUpdateSessionActive_ = true; }

void FeedUpdateService::finishUpdateSession() {
    // Clearing the flag lets later checks run as normal checks again; listeners then learn that
    // the session has ended.
    isUpdateSessionActive_ = false;
    broadcast(UpdateServiceEvent::sessionFinished());
}

// Updater callbacks

std::set<std::string> FeedUpdateService::allowedChannels(Updater&) { return {}; }

// Nothing to do here; the feed is evaluated in bestValidUpdate.
void FeedUpdateService::didFinishLoading(Updater&, const Feed&) {}

std::optional<FeedItem> FeedUpdateService::bestValidUpdate(const Feed& feed, Updater&) {
    std::vector<UpdateRelease> releases;
    releases.reserve(feed.items.size());
    // The mapper never fails, so there is one release per item at the same index.
    for (const auto& item : feed.items) releases.push_back(mapper_.map(item));
    // The first item keeps an identity that several items share.
    std::unordered_map<std::string, const FeedItem*> lookup;
    const auto paired = std::min(releases.size(), feed.items.size());
    // try_emplace leaves the first item in place when several items share an identity.
    for (std::size_t i = 0; i < paired; ++i) lookup.try_emplace(releases[i].id.rawValue, &feed.items[i]);
    stageSelection(releases);
    if (stagedSelection_) {
        if (auto installable = stagedSelection_->as<UpdateAvailability::Installable>()) {
            auto found = lookup.find(installable->release.id.rawValue);
            // A selection whose identity matches no item yields no item.
            if (found == lookup.end()) return std::nullopt;
            return *found->second;
        }
    }
    // The empty item is returned when the staged outcome is not installable.
    return FeedItem::empty();
}

// The item is ignored; the value staged in bestValidUpdate is what gets published.
void FeedUpdateService::didFindValidUpdate(Updater&, const FeedItem&) { publishStagedSelection(); }

void FeedUpdateService::didNotFindUpdate(Updater&, const UpdaterError&) { handleNoUpdateFound(); }

// The kind of check is ignored; only the error matters for finishing.
void FeedUpdateService::didFinishUpdateCycle(Updater&, UpdateCheck, const std::optional<UpdaterError>& error) {
    finishUpdateCycle(error);
}

} // namespace navorel
