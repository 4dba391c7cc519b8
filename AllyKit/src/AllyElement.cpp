/*
 * Provides free functions that read one accessibility attribute of an element and collapse a
 * failed read into a default value: an empty string, 0, nullopt or null. Role predicates compare
 * roleOf with fixed role lists. stringValueFor turns string, integer and real attribute values
 * into text, and the debug helpers build on it to list every attribute an element reports, sorted
 * by name.
 */
#include "AllyKit/AllyElement.h"

#include "Accessibility/Accessibility.h"
#include "Dependencies/DependencyValues.h"
#include "Logging/SystemLog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace navorel {

namespace {

// Role lists for the predicates below; a sub menu and a menu item share the bar-item and item
// roles, and only the menu-item list adds kAXMenuRole.
constexpr std::array buttonRoles{kAXButtonRole};
constexpr std::array windowRoles{kAXWindowRole};
constexpr std::array subMenuRoles{kAXMenuBarItemRole, kAXMenuItemRole};
constexpr std::array menuItemRoles{kAXMenuRole, kAXMenuBarItemRole, kAXMenuItemRole};

template <std::size_t N>
bool roleIn(const AXUIElement& element, const std::array<std::string_view, N>& roles) {
    return std::ranges::find(roles, roleOf(element)) != roles.end();
}

std::string text(const AXUIElement& element, std::string_view attribute) {
    // Any read failure, or any value that does not come back as a string, gives "".
    return valueFor<std::string>(element, attribute).value_or("");
}

AXUIElement elementFor(const AXUIElement& element, std::string_view attribute) {
    return valueFor<AXUIElement>(element, attribute).value_or(nullptr);
}

std::vector<std::string> sortedAttributeNames(const AXUIElement& element) {
    // A null element or an unreadable name list gives no names; sorting makes the debug output
    // stable across calls.
    if (!element) return {};
    auto names = element->copyAttributeNames();
    if (!names) return {};
    std::ranges::sort(*names);
    return std::move(*names);
}

std::string shortest(double value) {
    // std::to_chars without a format writes the shortest text that reads back to the same double;
    // 64 characters are more than any double needs, and an error gives an empty string.
    std::array<char, 64> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) return {};
    return std::string(buffer.data(), end);
}

} // namespace

std::string labelOf(const AXUIElement& element) { return text(element, "AXLabelValue"); }
std::string descriptionOf(const AXUIElement& element) { return text(element, kAXDescriptionAttribute); }
std::string identifierOf(const AXUIElement& element) { return text(element, "AXIdentifier"); }
std::string valueOf(const AXUIElement& element) { return text(element, "AXValue"); }

std::optional<std::int64_t> intValueOf(const AXUIElement& element) {
    // Unlike doubleValueOf, this keeps a failed read apart from a real zero.
    auto value = valueFor<std::int64_t>(element, "AXValue");
    if (!value) return std::nullopt;
    return *value;
}

// A failed read returns 0, which cannot be told apart from a stored zero.
double doubleValueOf(const AXUIElement& element) { return valueFor<double>(element, "AXValue").value_or(0); }

std::optional<std::string> documentOf(const AXUIElement& element) {
    auto value = valueFor<std::string>(element, "AXDocument");
    if (!value) return std::nullopt;
    return *value;
}

std::string roleDescriptionOf(const AXUIElement& element) { return text(element, "AXRoleDescription"); }
std::string subroleOf(const AXUIElement& element) { return text(element, kAXSubroleAttribute); }

std::vector<AXUIElement> visibleChildrenOf(const AXUIElement& element) {
    auto children = valueFor<std::vector<AXUIElement>>(element, "AXVisibleChildren");
    if (!children) return {};
    // Null children are dropped so that callers can dereference every entry.
    std::erase(*children, nullptr);
    return std::move(*children);
}

AXUIElement parentOf(const AXUIElement& element) { return elementFor(element, kAXParentAttribute); }
AXUIElement focusedElementOf(const AXUIElement& element) { return elementFor(element, "AXFocusedUIElement"); }
AXUIElement topLevelElementOf(const AXUIElement& element) { return elementFor(element, "AXTopLevelUIElement"); }

bool isButton(const AXUIElement& element) { return roleIn(element, buttonRoles); }
bool isWindow(const AXUIElement& element) { return roleIn(element, windowRoles); }
bool isMenuItem(const AXUIElement& element) { return roleIn(element, menuItemRoles); }
// Also requires exactly one child: an element with the right role but zero or several children is
// not a sub menu.
bool isSubMenu(const AXUIElement& element) { return roleIn(element, subMenuRoles) && childrenOf(element).size() == 1; }

std::expected<void, AXError> action(const AXUIElement& element, std::string_view actionKey) {
    // A null element fails as invalidUIElement rather than being dereferenced.
    if (!element) return std::unexpected(AXError::invalidUIElement);
    return element->performAction(actionKey);
}

void setMessagingTimeout(const AXUIElement& element, float seconds) {
    if (element) element->setMessagingTimeout(seconds);
}

void setGlobalMessagingTimeout(float seconds) { dependency<AccessibilityKey>()->setGlobalMessagingTimeout(seconds); }

// Three outcomes: an error for a null element or a failed read, nullopt for a value that is
// neither a string nor a number, and otherwise the value as text.
std::expected<std::optional<std::string>, AXError> stringValueFor(const AXUIElement& element, std::string_view attribute) {
    if (!element) return std::unexpected(AXError::invalidUIElement);
    auto value = element->copyAttributeValue(attribute);
    if (!value) return std::unexpected(value.error());
    if (auto* string = std::get_if<std::string>(&*value)) return *string;
    if (auto* integer = std::get_if<std::int64_t>(&*value)) return std::to_string(*integer);
    if (auto* real = std::get_if<double>(&*value)) {
        // A real number with an exact integer value reads as that integer.
        if (std::isfinite(*real) && *real == std::trunc(*real) && std::fabs(*real) < 9.2e18)
            return std::to_string(static_cast<std::int64_t>(*real));
        return shortest(*real);
    }
    return std::optional<std::string>();
}

std::string attributesDebugOutput(const AXUIElement& element) {
    std::string out;
    for (const auto& name : sortedAttributeNames(element)) {
        if (!out.empty()) out += '\n';
        auto value = stringValueFor(element, name);
        // One "name: value" line per attribute; a failed read or a non-textual value leaves the
        // part after the colon empty.
        out += name + ": " + (value && *value ? **value : std::string());
    }
    return out;
}

std::vector<std::string> logAttributeNames(const AXUIElement& element) {
    auto names = sortedAttributeNames(element);
    std::string line = "[";
    // Builds the list as ["A", "B"], with each name quoted and separated by a comma and a space;
    // an element without names logs [].
    for (std::size_t i = 0; i < names.size(); ++i) line += (i ? ", \"" : "\"") + names[i] + "\"";
    // The log object is created once, on first use, and shared by later calls.
    static const SystemLog log("AllyElement");
    log.debug(line + "]");
    return names;
}

} // namespace navorel
