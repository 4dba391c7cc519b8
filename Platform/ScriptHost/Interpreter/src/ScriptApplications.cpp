/*
 * Keeps a registry of scriptable applications, each entry holding a bundle identifier, a name, a
 * provider and an optional look-ahead. A mutex guards the entries, so adding and looking up can
 * happen on different threads. Lookups match without regard to case, by identifier or by name, and
 * search the newest entries first, so a later add with the same key shadows an earlier one.
 * knownTerminology answers from a fixed built-in set and never reads the registry.
 */
#include "ScriptInterpreter/ScriptApplications.h"

#include "ScriptInterpreter/ChromiumDictionary.h"
#include "ScriptInterpreter/SafariBrowser.h"
#include "ScriptInterpreter/SystemEvents.h"

namespace navorel {

void ScriptApplications::add(std::string bundleIdentifier, std::string name, Provider provider, LookAhead lookAhead) {
    std::lock_guard lock(mutex_);
    // The identifier is stored lowercased so lookups by id can compare it directly.
    entries_.push_back({lowercased(bundleIdentifier), std::move(name), std::move(provider), std::move(lookAhead)});
}

// The match is returned as a copy, so open and lookAhead call its functions after the lock is
// released.
std::optional<ScriptApplications::Entry> ScriptApplications::entry(const std::string& key, bool byID) const {
    std::lock_guard lock(mutex_);
    const std::string wanted = lowercased(key);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (byID ? it->bundleIdentifier == wanted : lowercased(it->name) == wanted) return *it;
    }
    return std::nullopt;
}

std::shared_ptr<ScriptableApplication> ScriptApplications::open(const std::string& key, bool byID) const {
    const auto found = entry(key, byID);
    // No match, or a match without a provider, gives nullptr.
    return found && found->provider ? found->provider() : nullptr;
}

std::shared_ptr<void> ScriptApplications::lookAhead(const std::string& bundleIdentifier) const {
    const auto found = entry(bundleIdentifier, true);
    return found && found->lookAhead ? found->lookAhead() : nullptr;
}

// Compares the lowercased key with each browser kind's identifier or lowercased name, then with
// the two other known applications; an unknown key gives nullptr.
const ScriptTerminology* ScriptApplications::knownTerminology(const std::string& key, bool byID) {
    std::string wanted = lowercased(key);
    for (const auto& member : chromiumBrowserKinds())
        if (wanted == (byID ? std::string(member.bundleIdentifier) : lowercased(member.name)))
            return &chromiumTerminology();
    if (wanted == (byID ? safariBundleIdentifier : "safari")) return &safariTerminology();
    if (wanted == (byID ? systemEventsBundleIdentifier : "system events")) return &systemEventsTerminology();
    return nullptr;
}

} // namespace navorel
