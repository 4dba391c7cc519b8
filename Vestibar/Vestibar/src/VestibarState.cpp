/*
 * Supplies shared defaults for time and update state: a single initial state with unknown update
 * availability and no changelog, and a live time source that pairs the system clock with an
 * auto-updating calendar. The calendar finds the start of a day in one of two ways: by a fixed
 * offset when one is set, or otherwise by the system's local time zone.
 */
#include "Vestibar/VestibarState.h"

#include <ctime>

namespace navorel {

const VestibarState& VestibarState::initial() {
    static const VestibarState state{UpdateAvailability::unknown(), ChangelogStatus::unavailable()};
    return state;
}

VestibarDate VestibarCalendar::startOfDay(VestibarDate date) const {
    using std::chrono::floor;
    using std::chrono::seconds;
    using days = std::chrono::days;
    // With a fixed offset the day is found arithmetically: shift into local time, floor to whole
    // days, shift back. For example, with offset +2h, 23:30 UTC becomes 01:30 local, floors to
    // 00:00 local, and comes back as 22:00 UTC the same day.
    if (offset_) {
        const auto local = date + *offset_;
        return floor<days>(local) - *offset_;
    }
    // Read the zone afresh so that a change of the user's time zone counts from now on.
    tzset();
    const std::time_t seconds_ = std::chrono::system_clock::to_time_t(floor<seconds>(date));
    std::tm local{};
    localtime_r(&seconds_, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // The -1 lets mktime decide whether daylight saving applies at midnight, which can differ from
    // the input instant.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

const VestibarTimeSource& VestibarTimeSource::live() {
    static const VestibarTimeSource source{[] { return std::chrono::system_clock::now(); },
                                           VestibarCalendar::autoupdatingCurrent()};
    return source;
}

} // namespace navorel
