#pragma once

#include "Vestibar/EventStream.h"
#include "Vestibar/UpdateRelease.h"

namespace navorel {

// What the update delivery implements and the library's controller drives.
// Every operation is called on the main executor; none blocks or fails.
class UpdateService {
public:
    virtual ~UpdateService() = default;

    // Every value it takes on is also announced as `availabilityChanged`.
    virtual UpdateAvailability availability() const = 0;
    // A check that the service started is still running.
    virtual bool isDiscoveryActive() const = 0;
    virtual bool isUpdateSessionActive() const = 0;

    virtual void start() = 0;
    // Returns at once; the outcome arrives as events.
    virtual void checkForUpdates(UpdateCheckOrigin origin) = 0;
    // A new stream for one listener: every event emitted after the call, in order.
    virtual EventStream<UpdateServiceEvent> events() = 0;
};

} // namespace navorel
