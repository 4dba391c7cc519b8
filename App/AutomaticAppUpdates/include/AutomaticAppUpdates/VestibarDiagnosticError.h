#pragma once

#include "Vestibar/AccessDiagnostics.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace navorel {

// One diagnostic event of the update library, in the shape error tracking
// reports.
struct VestibarDiagnosticError {
    AccessDiagnosticEvent event;
};

std::string_view errorTypeName(const VestibarDiagnosticError& error);
std::string_view errorCaseName(const VestibarDiagnosticError& error);
std::int64_t errorCode(const VestibarDiagnosticError& error);
std::string errorDescription(const VestibarDiagnosticError& error);

} // namespace navorel
