#pragma once

#include "UserDefaults/UserDefaults.h"
#include "Vestibar/VestibarState.h"

#include <functional>
#include <memory>

namespace navorel {

// At most one scheduled discovery per calendar day: the date of the last one
// is kept under "lastScheduledUpdateDiscoveryDate".
struct UpdateDiscoverySchedule {
    static constexpr const char* lastDiscoveryKey = "lastScheduledUpdateDiscoveryDate";

    std::shared_ptr<UserDefaults> defaults;
    std::function<VestibarDate()> now;
    VestibarCalendar calendar = VestibarCalendar::autoupdatingCurrent();

    // No stored date, or one that is not a date, counts as due.
    bool isDue() const;
    void recordDiscovery() const;
};

} // namespace navorel
