/*
 * Decides the once-per-calendar-day discovery: it is due when no date is stored or when the stored
 * date falls on a different calendar day than now.
 */
#include "AutomaticAppUpdates/UpdateDiscoverySchedule.h"

namespace navorel {

bool UpdateDiscoverySchedule::isDue() const {
    auto last = defaults->date(lastDiscoveryKey);
    if (!last) return true;
    return !calendar.isInSameDay(*last, now());
}

void UpdateDiscoverySchedule::recordDiscovery() const { defaults->setDate(lastDiscoveryKey, now()); }

} // namespace navorel
