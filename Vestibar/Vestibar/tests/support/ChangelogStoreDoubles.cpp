/*
 * Implements the scripted changelog store and legacy source used by the controller tests. The
 * store logs each call as soon as it is made. It then runs the answer at once or, when deferring,
 * queues it until resumeNext releases the oldest one. The legacy source logs each call and always
 * answers at once.
 */
#include "support/ChangelogStoreDoubles.h"

namespace navorel::testing {

// Deferring is read when the call is made, so changing it later affects neither answered nor held
// calls.
void ScriptedChangelogStore::answer(std::function<void()> reply) {
    if (deferring) held_.push_back(std::move(reply));
    else reply();
}

void ScriptedChangelogStore::loadChecksum(LoadCompletion completion) {
    calls.push_back("load");
    // The reply reads checksum and loadError when it runs, not when the call was made, so a test
    // can change them while the answer is held.
    answer([this, completion = std::move(completion)] {
        if (loadError) return completion(std::unexpected(*loadError));
        completion(checksum);
    });
}

void ScriptedChangelogStore::saveChecksum(std::string value, SaveCompletion completion) {
    calls.push_back("save " + value);
    answer([this, value = std::move(value), completion = std::move(completion)] {
        if (saveError) return completion(std::unexpected(*saveError));
        // The stored checksum changes only when the save succeeds.
        checksum = value;
        completion({});
    });
}

bool ScriptedChangelogStore::resumeNext() {
    if (held_.empty()) return false;
    // Moved out and popped before running, so a reply that makes a new deferred call queues it
    // behind the others without disturbing this one.
    auto reply = std::move(held_.front());
    held_.pop_front();
    reply();
    return true;
}

void ScriptedLegacySource::checksum(std::string key, ChecksumCompletion completion) {
    calls.push_back("checksum " + key);
    if (checksumError) return completion(std::unexpected(*checksumError));
    auto it = values.find(key);
    // A missing key gives an empty value, not an error.
    completion(it == values.end() ? std::nullopt : std::optional<std::string>(it->second));
}

void ScriptedLegacySource::clear(std::vector<std::string> keys, ClearCompletion completion) {
    std::string call = "clear";
    for (const auto& key : keys) call += " " + key;
    calls.push_back(call);
    if (clearError) return completion(std::unexpected(*clearError));
    // Keys are erased only when clearing succeeds.
    for (const auto& key : keys) values.erase(key);
    completion({});
}

} // namespace navorel::testing
