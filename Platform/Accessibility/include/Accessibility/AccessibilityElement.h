#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace navorel {

// Why an accessibility call failed. The vocabulary is the one the
// accessibility library was written against; callers mostly turn any failure
// into a default.
enum class AXError {
    failure,
    illegalArgument,
    // The element, or its whole program, is no longer there.
    invalidUIElement,
    // The call could not be finished; for a whole program: it runs but did
    // not answer in time.
    cannotComplete,
    attributeUnsupported,
    actionUnsupported,
    noValue,
};

class AccessibilityElement;

// A handle on one user-interface element of another application. Two handles
// may stand for the same element: compare `identity()`.
using AXUIElement = std::shared_ptr<AccessibilityElement>;

// Window geometry in global coordinates: origin at the top left of the
// primary display, y growing downwards.
struct CGPoint {
    double x = 0;
    double y = 0;
    bool operator==(const CGPoint&) const = default;
};
struct CGSize {
    double width = 0;
    double height = 0;
    bool operator==(const CGSize&) const = default;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

// What an attribute holds: a Boolean, an integer, a floating-point number, a
// text, an element, a list of elements, a point or a size.
using AXValue = std::variant<bool, std::int64_t, double, std::string, AXUIElement, std::vector<AXUIElement>, CGPoint, CGSize>;

// Attribute, role and action names as the library reads them. Whatever the
// toolkit behind an element, its adapter answers in these terms.
inline constexpr std::string_view kAXChildrenAttribute = "AXChildren";
inline constexpr std::string_view kAXParentAttribute = "AXParent";
inline constexpr std::string_view kAXRoleAttribute = "AXRole";
inline constexpr std::string_view kAXTitleAttribute = "AXTitle";
inline constexpr std::string_view kAXEnabledAttribute = "AXEnabled";
inline constexpr std::string_view kAXMenuBarAttribute = "AXMenuBar";
inline constexpr std::string_view kAXWindowsAttribute = "AXWindows";
inline constexpr std::string_view kAXFrontmostAttribute = "AXFrontmost";
inline constexpr std::string_view kAXHiddenAttribute = "AXHidden";
inline constexpr std::string_view kAXSubroleAttribute = "AXSubrole";
inline constexpr std::string_view kAXDescriptionAttribute = "AXDescription";
inline constexpr std::string_view kAXMainWindowAttribute = "AXMainWindow";
inline constexpr std::string_view kAXFocusedWindowAttribute = "AXFocusedWindow";
// Of an application: the element in its active window that holds its
// keyboard focus, the control its keys go to.
inline constexpr std::string_view kAXFocusedUIElementAttribute = "AXFocusedUIElement";
inline constexpr std::string_view kAXPositionAttribute = "AXPosition";
inline constexpr std::string_view kAXSizeAttribute = "AXSize";
inline constexpr std::string_view kAXMinimizedAttribute = "AXMinimized";
inline constexpr std::string_view kAXModalAttribute = "AXModal";
inline constexpr std::string_view kAXZoomButtonAttribute = "AXZoomButton";
// The number of the window system's window behind a window element.
inline constexpr std::string_view kAXWindowNumberAttribute = "AXWindowNumber";

inline constexpr std::string_view kAXApplicationRole = "AXApplication";
inline constexpr std::string_view kAXWindowRole = "AXWindow";
inline constexpr std::string_view kAXButtonRole = "AXButton";
inline constexpr std::string_view kAXMenuBarRole = "AXMenuBar";
inline constexpr std::string_view kAXMenuBarItemRole = "AXMenuBarItem";
inline constexpr std::string_view kAXMenuRole = "AXMenu";
inline constexpr std::string_view kAXMenuItemRole = "AXMenuItem";
inline constexpr std::string_view kAXUnknownRole = "AXUnknown";

inline constexpr std::string_view kAXPressAction = "AXPress";
inline constexpr std::string_view kAXPickAction = "AXPick";
inline constexpr std::string_view kAXRaiseAction = "AXRaise";

// One element of another application's user interface. Every call may fail:
// the application may have quit, or the element may not have what is asked.
// Calls block the caller until the application answers or a timeout passes.
class AccessibilityElement {
public:
    virtual ~AccessibilityElement() = default;

    virtual std::expected<AXValue, AXError> copyAttributeValue(std::string_view attribute) = 0;
    virtual std::expected<void, AXError> setAttributeValue(std::string_view attribute, const AXValue& value) = 0;
    virtual std::expected<void, AXError> performAction(std::string_view action) = 0;

    // The names of the attributes the element has; for debugging output.
    virtual std::expected<std::vector<std::string>, AXError> copyAttributeNames() {
        return std::unexpected(AXError::attributeUnsupported);
    }

    // How long calls on this element wait for the application. Where the
    // platform has no per-element timeout this changes nothing.
    virtual void setMessagingTimeout(float seconds) { (void)seconds; }

    // The process the element belongs to.
    virtual std::expected<int, AXError> processIdentifier() = 0;

    // Equal for two handles on the same element, different otherwise.
    virtual std::string identity() const = 0;
};

} // namespace navorel
