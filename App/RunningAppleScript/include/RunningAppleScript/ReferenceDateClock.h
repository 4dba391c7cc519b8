#pragma once

#include <functional>

namespace navorel {

// Seconds since 1 January 2001, 00:00:00 UTC, read when a runner is created:
// the time that names the run's temporary files. Tests fix it to make runners
// of the same instant.
struct ReferenceDateClockKey {
    using Value = std::function<double()>;
    static Value liveValue();
    static Value testValue() { return liveValue(); }
};

} // namespace navorel
