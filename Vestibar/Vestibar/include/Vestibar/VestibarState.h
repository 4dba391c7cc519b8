#pragma once

#include "Vestibar/ChangelogDocument.h"
#include "Vestibar/UpdateRelease.h"

#include <chrono>
#include <functional>
#include <optional>

namespace navorel {

// What the controller publishes: where update checking stands and the status
// of the shipped changelog.
struct VestibarState {
    UpdateAvailability updates;
    ChangelogStatus changelog;

    // Update availability unknown, changelog unavailable.
    static const VestibarState& initial();

    bool operator==(const VestibarState&) const = default;
};

// Where calendar days begin: in the user's current time zone, followed as it
// changes, or at a fixed offset from UTC.
class VestibarCalendar {
public:
    static VestibarCalendar autoupdatingCurrent() { return VestibarCalendar(std::nullopt); }
    static VestibarCalendar fixed(std::chrono::seconds offsetFromUTC) { return VestibarCalendar(offsetFromUTC); }

    VestibarDate startOfDay(VestibarDate date) const;
    bool isInSameDay(VestibarDate a, VestibarDate b) const { return startOfDay(a) == startOfDay(b); }

    bool operator==(const VestibarCalendar&) const = default;

private:
    explicit VestibarCalendar(std::optional<std::chrono::seconds> offset) : offset_(offset) {}
    std::optional<std::chrono::seconds> offset_;
};

// The library's clock and calendar.
struct VestibarTimeSource {
    std::function<VestibarDate()> now;
    VestibarCalendar calendar = VestibarCalendar::autoupdatingCurrent();

    // The system's current date at every call and the user's current calendar.
    static const VestibarTimeSource& live();
};

} // namespace navorel
