/*
 * Polls `text()` every 10 ms until it equals `expected` or the deadline passes, and returns the
 * last text read so a failing test can show it.
 */
#include "support/TextField.h"

#include <chrono>
#include <thread>

namespace navorel::testing {

std::string TextField::waitForText(const std::string& expected, double seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string current;
    while ((current = text()) != expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return current;
}

} // namespace navorel::testing
