/*
 * Keeps an in-memory notification centre for tests. Added notices go into the delivered set and
 * the added list, removals erase identifiers from the sets, and each mutating call is first
 * written to log. Tests set addFailure to make add refuse, and they fill pending directly, because
 * no operation here ever adds to it.
 */
#pragma once

#include "VestibarNotifications/UserNotificationCenterClient.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace navorel {

// A notification centre in memory, for tests: it shows every notice it is
// given (or refuses with `addFailure`) and logs every call in order.
class FakeUserNotificationCenterClient final : public UserNotificationCenterClient {
public:
    void add(const UpdateNotificationRequest& request, AddCompletion completion) override {
        log.push_back("add " + request.identifier);
        // When a failure is set, the call is still logged, but the request is neither recorded nor
        // marked delivered, and the completion receives the error.
        if (addFailure) return completion(std::unexpected(*addFailure));
        added.push_back(request);
        delivered.insert(request.identifier);
        completion({});
    }
    // Both queries answer synchronously with the current contents of the set.
    void deliveredIdentifiers(IdentifiersCompletion completion) override { completion(delivered); }
    void pendingIdentifiers(IdentifiersCompletion completion) override { completion(pending); }
    void removeDelivered(const std::set<std::string>& identifiers) override {
        // Identifiers appear in the set's sorted order, so removing {"b", "a"} logs
        // "removeDelivered a b".
        log.push_back("removeDelivered" + joined(identifiers));
        for (const auto& identifier : identifiers) delivered.erase(identifier);
    }
    void removePending(const std::set<std::string>& identifiers) override {
        log.push_back("removePending" + joined(identifiers));
        for (const auto& identifier : identifiers) pending.erase(identifier);
    }

    std::set<std::string> delivered;
    std::set<std::string> pending;
    std::vector<UpdateNotificationRequest> added;
    std::vector<std::string> log;
    std::optional<UserNotificationError> addFailure;

private:
    // Puts a space before each identifier, so an empty set yields "" and the log entry is just the
    // operation name.
    static std::string joined(const std::set<std::string>& identifiers) {
        std::string text;
        for (const auto& identifier : identifiers) text += " " + identifier;
        return text;
    }
};

} // namespace navorel
