/*
 * Turns update-service and app events into posting and withdrawing user notifications. A finding
 * is delivered in order: load the stored record, check the delivery policy, withdraw older notices
 * if the version changed, post, then save the record. Withdrawal asks the notification centre for
 * delivered identifiers, then pending ones, and removes the matching ones from both. Identifiers
 * posted in this run are kept per release ID, and the stored version finds notices left from an
 * earlier run. The callbacks capture shared_from_this, so the adapter has to be created through
 * make.
 */
#include "VestibarNotifications/UpdateNotificationAdapter.h"

#include <algorithm>

namespace navorel {

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Copies into a new set only the identifiers the predicate keeps, and leaves the input untouched.
template <class Predicate>
std::set<std::string> selected(const std::set<std::string>& identifiers, Predicate keep) {
    std::set<std::string> result;
    for (const auto& identifier : identifiers)
        if (keep(identifier)) result.insert(identifier);
    return result;
}

// Reports success to the completion, and skips the call when the completion is empty.
void finished(const UpdateNotificationAdapter::Completion& completion) {
    if (completion) completion({});
}

} // namespace

// The private constructor is reached only through make, so every adapter is owned by a shared_ptr,
// which the callbacks' shared_from_this needs.
std::shared_ptr<UpdateNotificationAdapter> UpdateNotificationAdapter::make(Configuration configuration) {
    return std::shared_ptr<UpdateNotificationAdapter>(new UpdateNotificationAdapter(std::move(configuration)));
}

// Delivery takes the completion itself so that add or save failures reach the caller; every other
// branch reports success through done once its withdrawal has finished.
void UpdateNotificationAdapter::handle(const UpdateServiceEvent& event, Completion completion) {
    auto done = [completion] { finished(completion); };
    if (auto found = std::get_if<UpdateServiceEvent::ScheduledUpdateFound>(&event.value))
        return deliver(UpdateNotice::installable(found->release), std::move(completion));
    if (auto attention = std::get_if<UpdateServiceEvent::AttentionReceived>(&event.value))
        return removeNotifications(attention->id, done);
    if (std::holds_alternative<UpdateServiceEvent::SessionFinished>(event.value)) return removeAllNotifications(done);
    // Reaching this line assumes the one remaining alternative is AvailabilityChanged; std::get
    // throws if the variant holds anything else.
    const auto& availability = std::get<UpdateServiceEvent::AvailabilityChanged>(event.value).availability;
    // Up to date, failed and disabled mean no update is on offer, so every update notice goes;
    // checking, installable and unknown leave the notices in place and just complete.
    if (availability.is<UpdateAvailability::UpToDate>() || availability.is<UpdateAvailability::Failed>() ||
        availability.is<UpdateAvailability::Disabled>())
        return removeAllNotifications(done);
    done();
}

// Handles the same three cases as the service overload; there is no availability case here, so any
// other event only completes.
void UpdateNotificationAdapter::handle(const VestibarEvent& event, Completion completion) {
    auto done = [completion] { finished(completion); };
    if (auto found = std::get_if<VestibarEvent::ScheduledUpdateFound>(&event.value))
        return deliver(UpdateNotice::installable(found->release), std::move(completion));
    if (auto attention = std::get_if<VestibarEvent::UpdateAttentionReceived>(&event.value))
        return removeNotifications(attention->id, done);
    if (std::holds_alternative<VestibarEvent::UpdateSessionFinished>(event.value)) return removeAllNotifications(done);
    done();
}

// A missing recorded version or a different one always delivers. For the same version,
// once-per-release never repeats, and once-per-calendar-day is blocked only when the stored day
// equals today. A stored day later than today therefore still delivers.
bool UpdateNotificationAdapter::shouldDeliver(const UpdateNotice& notice, const NotificationDeliveryRecord& record,
                                              VestibarDate today) const {
    if (!record.notifiedVersion || *record.notifiedVersion != notice.release().version) return true;
    switch (configuration_.deliveryPolicy) {
    case UpdateNotificationDeliveryPolicy::oncePerRelease: return false;
    case UpdateNotificationDeliveryPolicy::oncePerCalendarDay:
        return !(record.lastDeliveryDay && *record.lastDeliveryDay == today);
    }
    return false;
}

void UpdateNotificationAdapter::deliver(const UpdateNotice& notice, Completion completion) {
    const auto record = configuration_.store->load();
    // Days are compared as start-of-day instants from the configured calendar, so findings at
    // 14:00 and 22:00 local time on one day give the same today.
    const auto today = configuration_.calendar.startOfDay(configuration_.now());
    if (!shouldDeliver(notice, record, today)) return finished(completion);
    // Only a recorded version that differs from the new one leads to withdrawal first. A first
    // delivery, or a repeat of the same version, posts straight away under the same identifier.
    if (record.notifiedVersion && *record.notifiedVersion != notice.release().version) {
        // A newer version replaces every earlier notice rather than showing beside it.
        removeAllNotifications([self = shared_from_this(), notice, today, completion = std::move(completion)]() mutable {
            self->post(notice, today, std::move(completion));
        });
        return;
    }
    post(notice, today, std::move(completion));
}

void UpdateNotificationAdapter::post(const UpdateNotice& notice, VestibarDate today, Completion completion) {
    // The identifier depends only on app, kind and version, so reposting the same version reuses
    // it.
    UpdateNotificationRequest request{notice.identifier(configuration_.appIdentifier), configuration_.content(notice), notice};
    auto identifier = request.identifier;
    configuration_.notificationCenter->add(
        request, [self = shared_from_this(), notice, today, identifier = std::move(identifier),
                  completion = std::move(completion)](std::expected<void, UserNotificationError> added) {
            // A failed add leaves the stored record unchanged, so the next finding tries again.
            if (!added) {
                if (completion) completion(std::unexpected(UpdateNotificationFailure(added.error())));
                return;
            }
            auto& configuration = self->configuration_;
            // The record is saved only after a successful add, and it holds today's start of day
            // rather than the current time.
            auto saved = configuration.store->save(NotificationDeliveryRecord{notice.release().version, today});
            if (!saved) {
                // An unrecorded notice would be posted again beside itself at the next finding.
                configuration.notificationCenter->removeDelivered({identifier});
                configuration.notificationCenter->removePending({identifier});
                if (completion) completion(std::unexpected(UpdateNotificationFailure(saved.error())));
                return;
            }
            // The per-release map is a vector of pairs searched in order. Each release gets one
            // entry, and the set keeps each identifier once.
            auto& entries = self->identifiersByReleaseID_;
            auto entry = std::find_if(entries.begin(), entries.end(),
                                      [&](const auto& candidate) { return candidate.first == notice.release().id; });
            if (entry == entries.end()) entry = entries.insert(entries.end(), {notice.release().id, {}});
            entry->second.insert(identifier);
            finished(completion);
        });
}

// Removes the release's entry and hands back its identifiers, or an empty set when this run posted
// nothing for it.
std::set<std::string> UpdateNotificationAdapter::takeIdentifiers(const UpdateRelease::ID& release) {
    auto entry = std::find_if(identifiersByReleaseID_.begin(), identifiersByReleaseID_.end(),
                              [&](const auto& candidate) { return candidate.first == release; });
    if (entry == identifiersByReleaseID_.end()) return {};
    auto identifiers = std::move(entry->second);
    identifiersByReleaseID_.erase(entry);
    return identifiers;
}

// Withdraws what this run posted for the release, plus any notice whose identifier has the app
// prefix and ends in "." and the recorded version, even when the attention named another release.
// For example, a recorded "2.0" matches "A.vestibar.update.installable.2.0" but not a "B."
// identifier.
void UpdateNotificationAdapter::removeNotifications(const UpdateRelease::ID& release, std::function<void()> completion) {
    auto posted = takeIdentifiers(release);
    const auto prefix = updateNoticePrefix(configuration_.appIdentifier);
    std::optional<std::string> suffix;
    // After a relaunch nothing was posted in this run: the recorded version still finds the notice.
    if (auto version = configuration_.store->load().notifiedVersion) suffix = "." + *version;
    auto keep = [posted, prefix, suffix](const std::string& identifier) {
        if (posted.contains(identifier)) return true;
        return suffix && startsWith(identifier, prefix) && endsWith(identifier, *suffix);
    };
    auto center = configuration_.notificationCenter;
    // Delivered identifiers are filtered before pending ones are requested; both removals are
    // issued together in the inner callback, and then the completion runs.
    center->deliveredIdentifiers([center, keep, completion = std::move(completion)](std::set<std::string> delivered) mutable {
        center->pendingIdentifiers([center, keep, delivered = selected(delivered, keep),
                                    completion = std::move(completion)](std::set<std::string> pending) {
            center->removeDelivered(delivered);
            center->removePending(selected(pending, keep));
            if (completion) completion();
        });
    });
}

// Matches every identifier under this app's update prefix, whatever its kind or version. The
// stored record is left as it is.
void UpdateNotificationAdapter::removeAllNotifications(std::function<void()> completion) {
    auto keep = [prefix = updateNoticePrefix(configuration_.appIdentifier)](const std::string& identifier) {
        return startsWith(identifier, prefix);
    };
    auto center = configuration_.notificationCenter;
    // The callbacks hold self because the innermost one clears the per-release map after the
    // removals are issued.
    center->deliveredIdentifiers([self = shared_from_this(), center, keep,
                                  completion = std::move(completion)](std::set<std::string> delivered) mutable {
        center->pendingIdentifiers([self, center, keep, delivered = selected(delivered, keep),
                                    completion = std::move(completion)](std::set<std::string> pending) {
            center->removeDelivered(delivered);
            center->removePending(selected(pending, keep));
            self->identifiersByReleaseID_.clear();
            if (completion) completion();
        });
    });
}

} // namespace navorel
