#pragma once

#include <functional>
#include <string>

namespace navorel {

// What the library reports to its host's diagnostics.
struct AccessDiagnosticEvent {
    enum class Kind {
        operation, // an operation of that name begins
        failure,   // a failure of that category happened and was absorbed
    };
    Kind kind;
    std::string text; // the operation's name or the failure's category

    static AccessDiagnosticEvent operation(std::string name) { return {Kind::operation, std::move(name)}; }
    static AccessDiagnosticEvent failure(std::string category) { return {Kind::failure, std::move(category)}; }

    bool operator==(const AccessDiagnosticEvent&) const = default;
};

// The host's diagnostics hook. `record` may be called from any thread and
// must be safe to call concurrently; the library never waits for it.
struct AccessDiagnostics {
    std::function<void(const AccessDiagnosticEvent&)> record;

    static AccessDiagnostics none() {
        return {[](const AccessDiagnosticEvent&) {}};
    }
};

} // namespace navorel
