#pragma once

#include "Accessibility/AccessibilityElement.h"

#include <cstdint>
#include <string_view>

namespace navorel {

// A failed accessibility call's status as an error value: its domain and its
// 32-bit code, as the platform numbers them.
inline constexpr std::string_view kAXErrorDomain = "ApplicationServices.AXError";
std::int32_t errorCode(AXError error);

} // namespace navorel
