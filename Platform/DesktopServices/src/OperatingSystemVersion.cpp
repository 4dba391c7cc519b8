/*
 * Reads the running kernel's release once through uname and reduces it to three numbers; tests get
 * a fixed 6.1.0.
 */
#include "DesktopServices/OperatingSystemVersion.h"

#include <sys/utsname.h>

#include <charconv>

namespace navorel {

OperatingSystemVersion parseKernelRelease(std::string_view release) {
    int numbers[3] = {0, 0, 0};
    const char* position = release.data();
    const char* end = release.data() + release.size();
    // Each number after the first must follow a '.'; anything else ends the scan and leaves the
    // rest zero, so "6.8" gives 6.8.0 and "weird" gives 0.0.0.
    for (int& number : numbers) {
        const auto [next, error] = std::from_chars(position, end, number);
        if (error != std::errc()) {
            number = 0;
            break;
        }
        position = next;
        if (position == end || *position != '.') break;
        ++position;
    }
    return {numbers[0], numbers[1], numbers[2]};
}

OperatingSystemVersionKey::Value OperatingSystemVersionKey::liveValue() {
    return [] {
        // Computed on the first call only; a failing uname gives a default version.
        static const OperatingSystemVersion version = [] {
            utsname names{};
            return uname(&names) == 0 ? parseKernelRelease(names.release) : OperatingSystemVersion{};
        }();
        return version;
    };
}

OperatingSystemVersionKey::Value OperatingSystemVersionKey::testValue() {
    return [] { return OperatingSystemVersion{6, 1, 0}; };
}

} // namespace navorel
