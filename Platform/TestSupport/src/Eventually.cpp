/*
 * Tests the condition, sleeping one interval between tries, until it holds (true) or a failed try
 * comes after the deadline (false); the condition always runs at least once.
 */
#include "TestSupport/Eventually.h"

#include <thread>

namespace navorel::testing {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                std::chrono::milliseconds interval) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}

} // namespace navorel::testing
