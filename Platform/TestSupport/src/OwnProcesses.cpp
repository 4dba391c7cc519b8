#include "TestSupport/OwnProcesses.h"

#include <cstdlib>

namespace navorel::testing {

std::optional<std::string> whyProcessesAreShared() {
    if (std::getenv("NAVOREL_OWN_PROCESSES")) return std::nullopt;
    if (const char* reason = std::getenv("NAVOREL_SHARED_PROCESSES")) return reason;
    return "run through CTest, which gives the program a process namespace of its own";
}

} // namespace navorel::testing
