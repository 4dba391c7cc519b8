/*
 * Holds what the update library announces to the application, as one std::variant of four cases
 * with a factory for each and is/as accessors like UpdateServiceEvent's. Three of the cases mirror
 * the service's own events; ChangelogBecameAvailable carries the summary of a changelog that has
 * not been read.
 */
#pragma once

#include "Vestibar/ChangelogDocument.h"
#include "Vestibar/UpdateRelease.h"

#include <string_view>
#include <variant>

namespace navorel {

// What the update library tells the application.
struct VestibarEvent {
    struct ScheduledUpdateFound {
        UpdateRelease release;
        bool operator==(const ScheduledUpdateFound&) const = default;
    };
    struct UpdateAttentionReceived {
        UpdateRelease::ID id;
        bool operator==(const UpdateAttentionReceived&) const = default;
    };
    struct ChangelogBecameAvailable {
        ChangelogSummary summary;
        bool operator==(const ChangelogBecameAvailable&) const = default;
    };
    struct UpdateSessionFinished {
        bool operator==(const UpdateSessionFinished&) const = default;
    };

    // Default construction holds ScheduledUpdateFound with a default-constructed release, because
    // that case is the first alternative.
    std::variant<ScheduledUpdateFound, UpdateAttentionReceived, ChangelogBecameAvailable, UpdateSessionFinished> value;

    static VestibarEvent scheduledUpdateFound(UpdateRelease release) { return {ScheduledUpdateFound{std::move(release)}}; }
    static VestibarEvent updateAttentionReceived(UpdateRelease::ID id) { return {UpdateAttentionReceived{std::move(id)}}; }
    static VestibarEvent changelogBecameAvailable(ChangelogSummary summary) {
        return {ChangelogBecameAvailable{std::move(summary)}};
    }
    static VestibarEvent updateSessionFinished() { return {UpdateSessionFinished{}}; }

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const VestibarEvent&) const = default;
};

struct VestibarPackage {
    // A constant that names the library as plain text, available at compile time.
    static constexpr std::string_view productName = "Vestibar";
};

} // namespace navorel
