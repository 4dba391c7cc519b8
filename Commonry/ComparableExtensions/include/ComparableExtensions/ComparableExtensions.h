#pragma once

#include <algorithm>

namespace navorel {

// The value moved into the closed range [lower, upper].
template <class T>
constexpr T clamped(const T& value, const T& lower, const T& upper) {
    return std::min(std::max(value, lower), upper);
}

} // namespace navorel
