#pragma once

#include "Accessibility/AccessibilityElement.h"
#include "AtspiSession.h"
#include "WindowSystem/WindowSystem.h"

namespace navorel {

// What a window element answers beyond the accessibility bus: its geometry,
// states and moves belong to the window manager, reached through the client
// window behind the frame. Callers hold the session's lock.
class LiveWindow {
public:
    explicit LiveWindow(AtspiAccessible* frame);

    // Every attribute of a window element that the window system answers;
    // `attributeUnsupported` for the others.
    std::expected<AXValue, AXError> copyAttributeValue(std::string_view attribute);
    std::expected<void, AXError> setAttributeValue(std::string_view attribute, const AXValue& value);
    std::expected<void, AXError> raise();

    // Whether `attribute` is one of those above.
    static bool handles(std::string_view attribute);

private:
    std::optional<WindowId> clientWindow();

    AtspiAccessible* frame_;
    std::shared_ptr<WindowSystem> windows_;
};

} // namespace navorel
