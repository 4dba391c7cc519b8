/*
 * Gives the test framework readable text for the library's variant values, so a failed expectation
 * shows something like "presented(abc)" rather than raw bytes. Each overload tests the cases in
 * turn with `as` and `is` and writes the first one that matches. The printers for evaluations and
 * whole state hand their parts to the status and availability printers.
 */
#include "support/Printers.h"

namespace navorel {

void PrintTo(const ChangelogStatus& status, std::ostream* os) {
    // Unread and Presented print their summary's checksum. Any status that is none of the first
    // three cases falls through to "unavailable".
    if (auto unread = status.as<ChangelogStatus::Unread>()) *os << "unread(" << unread->summary.checksum << ")";
    else if (auto presented = status.as<ChangelogStatus::Presented>()) *os << "presented(" << presented->summary.checksum << ")";
    else if (status.is<ChangelogStatus::Current>()) *os << "current";
    else *os << "unavailable";
}

void PrintTo(const ChangelogEvaluation& evaluation, std::ostream* os) {
    PrintTo(evaluation.status, os);
    *os << (evaluation.shouldPresent ? " presenting" : " not presenting");
}

void PrintTo(const UpdateAvailability& availability, std::ostream* os) {
    // Any origin other than scheduled prints as userInitiated, and any failure other than
    // invalidFeed prints as unavailable. The check date prints as the raw tick count since its
    // epoch.
    if (auto checking = availability.as<UpdateAvailability::Checking>())
        *os << (checking->origin == UpdateCheckOrigin::scheduled ? "checking(scheduled)" : "checking(userInitiated)");
    else if (auto upToDate = availability.as<UpdateAvailability::UpToDate>())
        *os << "upToDate(" << upToDate->lastCheckedAt.time_since_epoch().count() << ")";
    else if (auto installable = availability.as<UpdateAvailability::Installable>())
        *os << "installable(" << installable->release.id.rawValue << ")";
    else if (auto failed = availability.as<UpdateAvailability::Failed>())
        *os << (failed->failure == UpdateCheckFailure::invalidFeed ? "failed(invalidFeed)" : "failed(unavailable)");
    else if (availability.is<UpdateAvailability::Disabled>()) *os << "disabled";
    else *os << "unknown";
}

void PrintTo(const VestibarEvent& event, std::ostream* os) {
    // Any event that matches none of the first three cases prints as updateSessionFinished.
    if (auto found = event.as<VestibarEvent::ScheduledUpdateFound>()) *os << "scheduledUpdateFound(" << found->release.id.rawValue << ")";
    else if (auto attention = event.as<VestibarEvent::UpdateAttentionReceived>()) *os << "updateAttentionReceived(" << attention->id.rawValue << ")";
    else if (auto changelog = event.as<VestibarEvent::ChangelogBecameAvailable>()) *os << "changelogBecameAvailable(" << changelog->summary.checksum << ")";
    else *os << "updateSessionFinished";
}

void PrintTo(const VestibarState& state, std::ostream* os) {
    *os << "{updates: ";
    PrintTo(state.updates, os);
    *os << ", changelog: ";
    PrintTo(state.changelog, os);
    *os << "}";
}

void PrintTo(const AccessDiagnosticEvent& event, std::ostream* os) {
    *os << (event.kind == AccessDiagnosticEvent::Kind::operation ? "operation(" : "failure(") << event.text << ")";
}

} // namespace navorel
