#pragma once

#include "Accessibility/AccessibilityElement.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Names the window code needs that the element vocabulary lacks.
inline constexpr std::string_view kAXZoomWindowAction = "AXZoomWindow";
inline constexpr std::string_view kAXFullScreenAttribute = "AXFullScreen";

// Reads one attribute as T (a list of elements, an element, text, Boolean,
// integer or floating-point number). Fails with the read's error, or when the
// value is of another kind; never answers an empty value without failing.
template <class T>
std::expected<T, AXError> valueFor(const AXUIElement& element, std::string_view attribute) {
    if (!element) return std::unexpected(AXError::invalidUIElement);
    auto value = element->copyAttributeValue(attribute);
    if (!value) return std::unexpected(value.error());
    if (auto* typed = std::get_if<T>(&*value)) {
        if constexpr (std::is_same_v<T, AXUIElement>) {
            if (!*typed) return std::unexpected(AXError::noValue);
        }
        return std::move(*typed);
    }
    return std::unexpected(AXError::illegalArgument);
}

// The reads every library object makes, each failure taken as its default.
std::vector<AXUIElement> childrenOf(const AXUIElement& element);
std::string titleOf(const AXUIElement& element);
std::string roleOf(const AXUIElement& element);

// What every library object that wraps one element offers.
class AllyHelpersProtocol {
public:
    virtual ~AllyHelpersProtocol() = default;

    virtual const AXUIElement& element() const = 0;

    // False when the attribute cannot be read or holds no Boolean.
    bool getBoolValue(std::string_view attribute) const;
    // The outcome is not reported.
    void setBoolValue(std::string_view attribute, bool value) const;
};

} // namespace navorel
