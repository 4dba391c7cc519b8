#pragma once

#include <source_location>
#include <string_view>

namespace navorel {

// The diagnostics log keeps no lines until the shared diagnostics manager
// exists; this module has none yet, so its lines are dropped here.
inline void diagnosticsLog(std::string_view /*message*/, std::source_location /*where*/) {}
inline void diagnosticsLogError(std::string_view /*error*/, std::string_view /*description*/,
                                std::source_location /*where*/) {}

} // namespace navorel
