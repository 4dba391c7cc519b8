#pragma once

#include "Vestibar/EventBroadcaster.h"
#include "Vestibar/UpdateService.h"

#include <optional>
#include <vector>

namespace navorel::testing {

// An update service whose checks end as the test scripts them and which
// records how it was driven.
class FakeUpdateService final : public UpdateService {
public:
    explicit FakeUpdateService(std::shared_ptr<Executor> executor) : broadcaster_(std::move(executor)) {}

    // What the next check announces after `checking`: a release, up to
    // date, a failure; none leaves the check running.
    std::optional<UpdateAvailability> checkOutcome;

    int startCount = 0;
    int eventsCount = 0;
    std::vector<UpdateCheckOrigin> checks;

    UpdateAvailability availability() const override { return availability_; }
    bool isDiscoveryActive() const override { return availability_.is<UpdateAvailability::Checking>(); }
    bool isUpdateSessionActive() const override { return false; }

    void start() override { ++startCount; }
    void checkForUpdates(UpdateCheckOrigin origin) override {
        checks.push_back(origin);
        emit(UpdateServiceEvent::availabilityChanged(UpdateAvailability::checking(origin)));
        if (checkOutcome) emit(UpdateServiceEvent::availabilityChanged(*checkOutcome));
    }
    EventStream<UpdateServiceEvent> events() override {
        ++eventsCount;
        return broadcaster_.stream();
    }

    void emit(const UpdateServiceEvent& event) {
        if (auto changed = event.as<UpdateServiceEvent::AvailabilityChanged>()) availability_ = changed->availability;
        broadcaster_.broadcast(event);
    }
    std::size_t listenerCount() const { return broadcaster_.listenerCount(); }

private:
    UpdateAvailability availability_ = UpdateAvailability::unknown();
    EventBroadcaster<UpdateServiceEvent> broadcaster_;
};

} // namespace navorel::testing
