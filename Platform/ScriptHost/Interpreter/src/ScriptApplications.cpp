#include "ScriptInterpreter/ScriptApplications.h"

#include "ScriptInterpreter/ChromiumDictionary.h"
#include "ScriptInterpreter/SafariBrowser.h"
#include "ScriptInterpreter/SystemEvents.h"

namespace navorel {

void ScriptApplications::add(std::string bundleIdentifier, std::string name, Provider provider) {
    std::lock_guard lock(mutex_);
    entries_.push_back({lowercased(bundleIdentifier), std::move(name), std::move(provider)});
}

std::shared_ptr<ScriptableApplication> ScriptApplications::open(const std::string& key, bool byID) const {
    Provider provider;
    {
        std::lock_guard lock(mutex_);
        std::string wanted = lowercased(key);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (byID ? it->bundleIdentifier == wanted : lowercased(it->name) == wanted) {
                provider = it->provider;
                break;
            }
        }
    }
    return provider ? provider() : nullptr;
}

const ScriptTerminology* ScriptApplications::knownTerminology(const std::string& key, bool byID) {
    std::string wanted = lowercased(key);
    for (const auto& member : chromiumFamily())
        if (wanted == (byID ? std::string(member.bundleIdentifier) : lowercased(member.name)))
            return &chromiumTerminology();
    if (wanted == (byID ? safariBundleIdentifier : "safari")) return &safariTerminology();
    if (wanted == (byID ? systemEventsBundleIdentifier : "system events")) return &systemEventsTerminology();
    return nullptr;
}

} // namespace navorel
