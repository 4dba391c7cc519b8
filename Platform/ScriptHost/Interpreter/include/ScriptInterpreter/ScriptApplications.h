#pragma once

#include "ScriptInterpreter/ScriptableApplication.h"

#include <functional>
#include <memory>
#include <mutex>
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

    void add(std::string bundleIdentifier, std::string name, Provider provider);
    std::shared_ptr<ScriptableApplication> open(const std::string& key, bool byID) const;

    // The vocabulary the parser uses inside `tell application …` for the
    // applications whose dictionaries the interpreter knows, whether or not
    // they are installed: their scripts always parse.
    static const ScriptTerminology* knownTerminology(const std::string& key, bool byID);

private:
    struct Entry {
        std::string bundleIdentifier;
        std::string name;
        Provider provider;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace navorel
