#include "BrowserHandling/TaskWait.h"

#include "Dependencies/DependencyValues.h"

#include <cmath>

namespace navorel {

bool waitUntil(const std::function<bool()>& done, double limitSeconds, double pauseSeconds) {
    const auto wait = dependency<TaskWaitKey>();
    // Counted in pauses, so that summed fractions of a second cannot add one.
    const long pauseLimit = std::lround(limitSeconds / pauseSeconds);
    for (long pauses = 0; !done(); ++pauses) {
        if (pauses >= pauseLimit) return false;
        wait(pauseSeconds);
    }
    return true;
}

} // namespace navorel
