#pragma once

#include <chrono>
#include <cstdint>

namespace navorel {

// `days` whole days of 24 hours before `now` (after it, for a negative count);
// calendar changes such as daylight saving do not enter.
inline std::chrono::system_clock::time_point daysAgo(std::int64_t days,
                                                     std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) {
    return now - std::chrono::seconds(days * 86'400);
}

} // namespace navorel
