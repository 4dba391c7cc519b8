#pragma once

#include <functional>
#include <string_view>

namespace navorel {

// The running kernel's version numbers.
struct OperatingSystemVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;

    friend bool operator==(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

// "6.1.0-13-amd64" gives 6, 1, 0; missing numbers are 0.
OperatingSystemVersion parseKernelRelease(std::string_view release);

struct OperatingSystemVersionKey {
    using Value = std::function<OperatingSystemVersion()>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
