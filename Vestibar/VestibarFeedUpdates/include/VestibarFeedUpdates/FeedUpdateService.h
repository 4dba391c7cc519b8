#pragma once

#include "Concurrency/Executor.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "Updater/StandardUpdaterController.h"
#include "Updater/UpdaterDelegates.h"
#include "Vestibar/EventStream.h"
#include "Vestibar/UpdatePolicyEngine.h"
#include "Vestibar/UpdateService.h"
#include "VestibarFeedUpdates/FeedReleaseMapper.h"
#include "VestibarFeedUpdates/FeedUpdaterDriving.h"
#include "VestibarFeedUpdates/FeedUserDriverDelegate.h"
#include "VestibarFeedUpdates/StandardFeedUpdaterDriver.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// The update library's update service over our updater: runs its checks,
// lets the release policy pick from the feed, publishes the outcome as its
// availability and announces it on every listener's stream. Used on the
// main executor only, the updater's callbacks included.
class FeedUpdateService final : public UpdateService,
                                public UpdaterDelegate,
                                public std::enable_shared_from_this<FeedUpdateService> {
    struct Passkey {};

public:
    // `injectedDriver` replaces the updater (tests); the application gives none.
    static std::shared_ptr<FeedUpdateService> create(std::string currentVersion, std::function<VestibarDate()> now,
                                                     std::shared_ptr<FeedUpdaterDriving> injectedDriver = nullptr,
                                                     std::shared_ptr<Executor> mainExecutor = dependency<MainExecutorKey>());
    FeedUpdateService(Passkey, std::string currentVersion, std::function<VestibarDate()> now,
                      std::shared_ptr<FeedUpdaterDriving> injectedDriver, std::shared_ptr<Executor> mainExecutor);

    // UpdateService
    UpdateAvailability availability() const override { return availability_; }
    bool isDiscoveryActive() const override { return isDiscoveryActive_; }
    bool isUpdateSessionActive() const override { return isUpdateSessionActive_; }
    void start() override;
    // Dropped while a check runs, and a scheduled one during a session; a
    // user-initiated one during a session brings the update window forward.
    void checkForUpdates(UpdateCheckOrigin origin) override;
    // Unbounded: a slow listener loses nothing.
    EventStream<UpdateServiceEvent> events() override;

    // What the updater's callbacks lead to.
    void stageSelection(const std::vector<UpdateRelease>& releases);
    const std::optional<UpdateAvailability>& stagedSelection() const { return stagedSelection_; }
    void publishStagedSelection();
    void handleNoUpdateFound();
    // A failure counts only while this service's check has published nothing.
    void finishUpdateCycle(const std::optional<UpdaterError>& error);
    void handleScheduledUpdate(const UpdateRelease& release);
    void receiveAttention(const UpdateRelease::ID& id);
    void beginUpdateSession();
    void finishUpdateSession();

    UpdateCheckOrigin activeOrigin() const { return activeOrigin_; }
    bool pendingUserPresentation() const { return pendingUserPresentation_; }
    const std::optional<UpdateAvailability>& lastScheduledAvailability() const { return lastScheduledAvailability_; }
    std::size_t listenerCount() const { return continuations_.size(); }
    const std::string& currentVersion() const { return currentVersion_; }

    // The injected driver, else the one over the updater (made on first use).
    FeedUpdaterDriving& driver();

    // UpdaterDelegate
    std::set<std::string> allowedChannels(Updater& updater) override;
    void didFinishLoading(Updater& updater, const Feed& feed) override;
    std::optional<FeedItem> bestValidUpdate(const Feed& feed, Updater& updater) override;
    void didFindValidUpdate(Updater& updater, const FeedItem& item) override;
    void didNotFindUpdate(Updater& updater, const UpdaterError& error) override;
    void didFinishUpdateCycle(Updater& updater, UpdateCheck check, const std::optional<UpdaterError>& error) override;

private:
    UpdateAvailability evaluate(const std::vector<UpdateRelease>& releases) const;
    void publishEvaluation(const std::vector<UpdateRelease>& releases, UpdateCheckOrigin origin);
    void followUp(const UpdateAvailability& value, UpdateCheckOrigin origin);
    void followUpUserInitiatedCheck(const UpdateAvailability& value);
    void followUpScheduledCheck(const UpdateAvailability& value);
    void broadcast(const UpdateServiceEvent& event);

    std::shared_ptr<FeedUserDriverDelegate> userDriverDelegate();
    std::shared_ptr<StandardUpdaterController> updaterController();
    StandardFeedUpdaterDriver& liveDriver();

    UpdateAvailability availability_ = UpdateAvailability::unknown();
    bool isDiscoveryActive_ = false;
    bool isUpdateSessionActive_ = false;
    const std::string currentVersion_;
    const std::function<VestibarDate()> now_;
    FeedReleaseMapper mapper_;
    UpdatePolicyEngine policy_;
    UpdateCheckOrigin activeOrigin_ = UpdateCheckOrigin::scheduled;
    std::optional<UpdateAvailability> stagedSelection_;
    bool pendingUserPresentation_ = false;
    std::optional<UpdateAvailability> lastScheduledAvailability_;
    std::map<std::uint64_t, EventContinuation<UpdateServiceEvent>> continuations_;
    std::uint64_t nextListenerID_ = 0;
    const std::shared_ptr<FeedUpdaterDriving> injectedDriver_;
    const std::shared_ptr<Executor> executor_;
    std::shared_ptr<FeedUserDriverDelegate> userDriverDelegate_;
    std::shared_ptr<StandardUpdaterController> updaterController_;
    std::unique_ptr<StandardFeedUpdaterDriver> liveDriver_;
};

} // namespace navorel
