#pragma once

#include "ScriptInterpreter/ScriptableApplication.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// The applications a script can address, each under its bundle identifier
// and its name. An application missing here fails as a missing application
// does: "Can’t get application …" (-1728).
class ScriptApplications {
public:
    // Asked once per run, on the run's first use of the application; the
    // object it answers serves that run alone. Null: not available.
    using Provider = std::function<std::shared_ptr<ScriptableApplication>()>;
    // Starts on what a run of the application asks first (see
    // `ScriptHost::lookAhead`); what it answers is held for the run.
    using LookAhead = std::function<std::shared_ptr<void>()>;

    void add(std::string bundleIdentifier, std::string name, Provider provider, LookAhead lookAhead = {});
    std::shared_ptr<ScriptableApplication> open(const std::string& key, bool byID) const;
    std::shared_ptr<void> lookAhead(const std::string& bundleIdentifier) const;

    // The vocabulary the parser uses inside `tell application …` for the
    // applications whose dictionaries the interpreter knows, whether or not
    // they are installed: their scripts always parse.
    static const ScriptTerminology* knownTerminology(const std::string& key, bool byID);

private:
    struct Entry {
        std::string bundleIdentifier;
        std::string name;
        Provider provider;
        LookAhead lookAhead;
    };
    // The latest entry added for the key, copied so that it is used unlocked.
    std::optional<Entry> entry(const std::string& key, bool byID) const;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace navorel
