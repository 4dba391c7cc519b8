/*
 * Declares the PrintTo overloads in the values' own namespace, navorel, where argument-dependent
 * lookup finds them; each writes a short readable form of one library value to the given stream.
 */
#pragma once

#include "Vestibar/AccessDiagnostics.h"
#include "Vestibar/ChangelogDocument.h"
#include "Vestibar/UpdateRelease.h"
#include "Vestibar/VestibarEvent.h"
#include "Vestibar/VestibarState.h"

#include <ostream>

// Readable failure messages for the library's values.
namespace navorel {
void PrintTo(const ChangelogStatus& status, std::ostream* os);
void PrintTo(const ChangelogEvaluation& evaluation, std::ostream* os);
void PrintTo(const UpdateAvailability& availability, std::ostream* os);
void PrintTo(const VestibarEvent& event, std::ostream* os);
void PrintTo(const VestibarState& state, std::ostream* os);
void PrintTo(const AccessDiagnosticEvent& event, std::ostream* os);
} // namespace navorel
