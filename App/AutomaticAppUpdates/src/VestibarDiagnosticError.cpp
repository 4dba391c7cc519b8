/*
 * Describes Vestibar diagnostic events for error reporting. A failure event gets case "failure"
 * and code 1; any other kind gets "operation" and code 0. The description puts the matching
 * category before the event's text, e.g. "Vestibar failure category: changelog.load".
 */
#include "AutomaticAppUpdates/VestibarDiagnosticError.h"

namespace navorel {

std::string_view errorTypeName(const VestibarDiagnosticError&) { return "VestibarDiagnosticError"; }

std::string_view errorCaseName(const VestibarDiagnosticError& error) {
    return error.event.kind == AccessDiagnosticEvent::Kind::failure ? "failure" : "operation";
}

std::int64_t errorCode(const VestibarDiagnosticError& error) {
    return error.event.kind == AccessDiagnosticEvent::Kind::failure ? 1 : 0;
}

std::string errorDescription(const VestibarDiagnosticError& error) {
    if (error.event.kind == AccessDiagnosticEvent::Kind::failure) return "Vestibar failure category: " + error.event.text;
    return "Vestibar operation category: " + error.event.text;
}

} // namespace navorel
