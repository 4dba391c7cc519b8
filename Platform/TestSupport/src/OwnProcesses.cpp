/*
 * Decides from the environment whether tests share processes: NAVOREL_OWN_PROCESSES gives none,
 * NAVOREL_SHARED_PROCESSES gives the reason and NAVOREL_MISSING_PROGRAM the flag, and otherwise a
 * fixed reason is used.
 */
#include "TestSupport/OwnProcesses.h"

#include <cstdlib>

namespace navorel::testing {

std::optional<SharedProcesses> whyProcessesAreShared() {
    if (std::getenv("NAVOREL_OWN_PROCESSES")) return std::nullopt;
    if (const char* reason = std::getenv("NAVOREL_SHARED_PROCESSES"))
        return SharedProcesses{reason, std::getenv("NAVOREL_MISSING_PROGRAM") != nullptr};
    return SharedProcesses{"run through CTest, which gives the program a process namespace of its own"};
}

} // namespace navorel::testing
