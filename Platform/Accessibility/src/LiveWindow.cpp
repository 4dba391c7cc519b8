/*
 * Answers a window element's attributes from the window manager rather than from the accessibility
 * bus. Each call matches the frame to a client window by process id, name and screen extents. It
 * then reads geometry and state from the window system, or asks it to move, resize, minimise, go
 * full screen or activate. A modal state or dialog role on the frame itself is answered before any
 * match is tried. Nothing is cached, so every call matches the client window again.
 */
#include "LiveWindow.h"

#include "Dependencies/DependencyValues.h"
#include "WindowSystem/ClientWindowMatch.h"

#include <algorithm>
#include <array>

namespace navorel {

namespace {

// The eight attributes `copyAttributeValue` can answer, which `handles` searches; an attribute
// answered there must also be listed here for callers to route it to this class.
constexpr std::array handledAttributes{kAXPositionAttribute, kAXSizeAttribute,   kAXMinimizedAttribute,
                                       std::string_view("AXFullScreen"), kAXModalAttribute, kAXSubroleAttribute,
                                       kAXWindowNumberAttribute, kAXZoomButtonAttribute};

// The frame's rectangle in screen coordinates, or nullopt when the frame has no component
// interface or no extents; the error is discarded, so matching goes on without extents rather than
// failing.
std::optional<WindowRect> screenExtents(AtspiAccessible* frame) {
    AtspiComponent* component = atspi_accessible_get_component_iface(frame);
    if (!component) return std::nullopt;
    GError* error = nullptr;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    g_object_unref(component);
    if (error) g_clear_error(&error);
    if (!rect) return std::nullopt;
    WindowRect out{double(rect->x), double(rect->y), double(rect->width), double(rect->height)};
    g_free(rect);
    return out;
}

// The cache is cleared first so the state set is read fresh rather than from an earlier answer; a
// missing state set counts as the state being absent.
bool hasState(AtspiAccessible* accessible, AtspiStateType state) {
    atspi_accessible_clear_cache(accessible);
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    const bool found = states && atspi_state_set_contains(states, state);
    if (states) g_object_unref(states);
    return found;
}

// The window's zoom control: maximises a window that is not, restores one
// that is. Toolkits do not show it on the accessibility bus; the window
// manager draws it.
class ZoomButton final : public AccessibilityElement {
public:
    ZoomButton(std::shared_ptr<WindowSystem> windows, WindowId window) : windows_(std::move(windows)), window_(window) {}

    std::expected<AXValue, AXError> copyAttributeValue(std::string_view attribute) override {
        if (attribute == kAXRoleAttribute) return std::string(kAXButtonRole);
        if (attribute == kAXSubroleAttribute) return std::string("AXZoomButton");
        // Enabled exactly while the window system still reports a state for the window.
        if (attribute == kAXEnabledAttribute) return windows_->state(window_).has_value();
        return std::unexpected(AXError::attributeUnsupported);
    }
    std::expected<void, AXError> setAttributeValue(std::string_view, const AXValue&) override {
        return std::unexpected(AXError::attributeUnsupported);
    }
    std::expected<void, AXError> performAction(std::string_view action) override {
        // Both the zoom action and a plain press toggle maximisation; any other action is refused
        // before the window is looked up.
        if (action != "AXZoomWindow" && action != kAXPressAction) return std::unexpected(AXError::actionUnsupported);
        auto state = windows_->state(window_);
        if (!state) return std::unexpected(AXError::invalidUIElement);
        // Only both directions together count as maximised, so a window maximised only vertically
        // is maximised fully rather than restored.
        const bool maximized = state->maximizedVertically && state->maximizedHorizontally;
        if (!windows_->setMaximized(window_, !maximized)) return std::unexpected(AXError::cannotComplete);
        return {};
    }
    std::expected<int, AXError> processIdentifier() override {
        auto window = windows_->clientWindow(window_);
        if (!window) return std::unexpected(AXError::invalidUIElement);
        return window->pid;
    }
    // Built from the window id alone, so zoom buttons created by separate calls for the same
    // window give the same identity.
    std::string identity() const override { return "zoom:" + std::to_string(window_); }

private:
    std::shared_ptr<WindowSystem> windows_;
    WindowId window_;
};

} // namespace

LiveWindow::LiveWindow(AtspiAccessible* frame) : frame_(frame), windows_(dependency<WindowSystemKey>()) {}

bool LiveWindow::handles(std::string_view attribute) { return std::ranges::find(handledAttributes, attribute) != handledAttributes.end(); }

// Nullopt when the process id cannot be read or the frame has no name; missing extents still allow
// a match on pid and name.
std::optional<WindowId> LiveWindow::clientWindow() {
    GError* error = nullptr;
    const guint pid = atspi_accessible_get_process_id(frame_, &error);
    if (error) {
        g_clear_error(&error);
        return std::nullopt;
    }
    const auto name = nameOf(frame_);
    if (!name) return std::nullopt;
    return matchClientWindow(windows_->clientWindows(), static_cast<int>(pid), *name, screenExtents(frame_));
}

std::expected<AXValue, AXError> LiveWindow::copyAttributeValue(std::string_view attribute) {
    // Only a true answer returns early; a frame not marked modal falls through to the window
    // manager's modal flag further down.
    if (attribute == kAXModalAttribute && hasState(frame_, ATSPI_STATE_MODAL)) return true;
    if (attribute == kAXSubroleAttribute && roleOf(frame_) == ATSPI_ROLE_DIALOG) return std::string("AXDialog");
    const auto window = clientWindow();
    // Every remaining attribute needs a matched client window, so an unmatched frame answers no
    // value for all of them.
    if (!window) return std::unexpected(AXError::noValue);
    if (attribute == kAXWindowNumberAttribute) return static_cast<std::int64_t>(*window);
    // A new zoom button element is made on each request.
    if (attribute == kAXZoomButtonAttribute) return AXUIElement(std::make_shared<ZoomButton>(windows_, *window));
    // Position and size come from the client window's frame, not from its state.
    if (attribute == kAXPositionAttribute || attribute == kAXSizeAttribute) {
        auto client = windows_->clientWindow(*window);
        if (!client) return std::unexpected(AXError::invalidUIElement);
        if (attribute == kAXPositionAttribute) return CGPoint{client->frame.x, client->frame.y};
        return CGSize{client->frame.width, client->frame.height};
    }
    auto state = windows_->state(*window);
    if (!state) return std::unexpected(AXError::invalidUIElement);
    if (attribute == kAXMinimizedAttribute) return state->hidden;
    if (attribute == "AXFullScreen") return state->fullScreen;
    if (attribute == kAXModalAttribute) return state->modal;
    // Reached only when the frame's role is not dialog; a utility window is reported as floating.
    if (attribute == kAXSubroleAttribute) return std::string(state->utility ? "AXFloatingWindow" : "AXStandardWindow");
    return std::unexpected(AXError::attributeUnsupported);
}

// The attribute and the value's type are checked only after a client window is matched, so an
// unmatched frame answers cannot complete even for an unsupported attribute.
std::expected<void, AXError> LiveWindow::setAttributeValue(std::string_view attribute, const AXValue& value) {
    const auto window = clientWindow();
    if (!window) return std::unexpected(AXError::cannotComplete);
    bool sent = false;
    if (attribute == kAXPositionAttribute) {
        const auto* point = std::get_if<CGPoint>(&value);
        if (!point) return std::unexpected(AXError::illegalArgument);
        sent = windows_->moveFrame(*window, point->x, point->y);
    } else if (attribute == kAXSizeAttribute) {
        const auto* size = std::get_if<CGSize>(&value);
        if (!size) return std::unexpected(AXError::illegalArgument);
        sent = windows_->resizeFrame(*window, size->width, size->height);
    } else if (attribute == kAXMinimizedAttribute || attribute == "AXFullScreen") {
        const auto* flag = std::get_if<bool>(&value);
        if (!flag) return std::unexpected(AXError::illegalArgument);
        // For the minimised attribute, setting it false activates the window, which is how a
        // minimised window is brought back.
        if (attribute == "AXFullScreen") sent = windows_->setFullScreen(*window, *flag);
        else sent = *flag ? windows_->minimize(*window) : windows_->activate(*window);
    } else {
        return std::unexpected(AXError::attributeUnsupported);
    }
    // A request the window system reports as not sent becomes cannot complete.
    if (!sent) return std::unexpected(AXError::cannotComplete);
    return {};
}

std::expected<void, AXError> LiveWindow::raise() {
    const auto window = clientWindow();
    if (!window || !windows_->activate(*window)) return std::unexpected(AXError::cannotComplete);
    return {};
}

} // namespace navorel
