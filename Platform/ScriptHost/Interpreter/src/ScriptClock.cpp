/*
 * Gives the interpreter two clocks: the live one reads and sleeps on the continuous clock, while
 * the virtual one returns from sleep at once and adds the slept time to every later reading.
 */
#include "ScriptInterpreter/ScriptClock.h"

#include "Concurrency/ContinuousClock.h"

#include <cmath>

namespace navorel {

double LiveScriptClock::now() { return ContinuousClock::now(); }

void LiveScriptClock::sleep(double seconds) { ContinuousClock::sleep(seconds); }

double VirtualScriptClock::now() { return ContinuousClock::now() + slept_.load(); }

void VirtualScriptClock::sleep(double seconds) {
    // Zero, negative, NaN and infinite sleeps change nothing; otherwise the loop adds the time
    // atomically even when threads race.
    if (!(seconds > 0) || std::isinf(seconds)) return;
    double current = slept_.load();
    while (!slept_.compare_exchange_weak(current, current + seconds)) {
    }
}

} // namespace navorel
