#pragma once

#include <stop_token>

namespace navorel {

// The continuous clock: monotonic and still counting while the machine
// sleeps (CLOCK_BOOTTIME), so that delays measured across a suspend are
// as long as the user expects.
class ContinuousClock {
public:
    // Seconds since an arbitrary fixed instant.
    static double now();

    // Blocks the calling thread for `seconds`. Zero, negative and NaN return
    // at once. A stop request ends the wait early and normally.
    static void sleep(double seconds, std::stop_token stop = {});
};

} // namespace navorel
