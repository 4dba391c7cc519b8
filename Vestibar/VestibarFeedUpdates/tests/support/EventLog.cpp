/*
 * Turns update-service events into short readable labels and records them in order. The two
 * describe overloads map each event or availability case to one string. EventLog subscribes to a
 * service's event stream and appends the label of every event it receives to a shared vector,
 * which tests then compare with the sequence they expect.
 */
#include "support/EventLog.h"

namespace navorel::testing {

std::string describe(const UpdateAvailability& availability) {
    if (auto checking = availability.as<UpdateAvailability::Checking>()) {
        return checking->origin == UpdateCheckOrigin::scheduled ? "checking(scheduled)" : "checking(userInitiated)";
    }
    if (availability.is<UpdateAvailability::UpToDate>()) return "upToDate";
    if (auto installable = availability.as<UpdateAvailability::Installable>()) {
        return "installable(" + installable->release.version + ")";
    }
    if (auto failed = availability.as<UpdateAvailability::Failed>()) {
        // Any failure other than unavailable is labelled "failed(invalidFeed)".
        return failed->failure == UpdateCheckFailure::unavailable ? "failed" : "failed(invalidFeed)";
    }
    if (availability.is<UpdateAvailability::Disabled>()) return "disabled";
    // Reached only by an availability that matches none of the cases checked above.
    return "unknown";
}

std::string describe(const UpdateServiceEvent& event) {
    if (auto changed = event.as<UpdateServiceEvent::AvailabilityChanged>()) return describe(changed->availability);
    if (auto found = event.as<UpdateServiceEvent::ScheduledUpdateFound>()) return "found(" + found->release.version + ")";
    if (auto attention = event.as<UpdateServiceEvent::AttentionReceived>()) return "attention(" + attention->id.rawValue + ")";
    // Any event that is not one of the three kinds above is labelled "sessionFinished".
    return "sessionFinished";
}

EventLog::EventLog(UpdateService& service, const std::shared_ptr<Executor>& executor) {
    // The lambda captures a copy of the entries_ pointer, so the vector stays alive for as long as
    // the listener does, even after the EventLog itself is gone. The in-class initializer has
    // already created that vector before this body runs.
    listening_ = service.events().listen(executor, [entries = entries_](const UpdateServiceEvent& event) {
        entries->push_back(describe(event));
        return true;
    });
}

} // namespace navorel::testing
