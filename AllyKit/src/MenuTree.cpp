#include "MenuTree.h"

#include "AllyKit/AllyHelpers.h"
#include "Concurrency/ContinuousClock.h"
#include "StringExtensions/StringExtensions.h"

namespace navorel::menutree {

std::string visibleTitle(const AXUIElement& element) { return trimmingWhitespacesAndNewlines(titleOf(element)); }

bool isMenuElementRole(std::string_view role) {
    return role == kAXMenuRole || role == kAXMenuBarItemRole || role == kAXMenuItemRole;
}

std::optional<std::vector<AXUIElement>> submenuItems(const AXUIElement& element) {
    const std::string role = roleOf(element);
    if (role != kAXMenuBarItemRole && role != kAXMenuItemRole) return std::nullopt;
    const auto children = childrenOf(element);
    if (children.size() != 1) return std::nullopt;
    return childrenOf(children.front());
}

Visits::Visits() : Visits(maximumSeconds) {}

Visits::Visits(double seconds) : deadline_(ContinuousClock::now() + seconds) {}

bool Visits::isOutOfTime() const { return ContinuousClock::now() >= deadline_; }

bool Visits::enter(const AXUIElement& element) {
    if (isExhausted() || !element) return false;
    if (!seen_.insert(element->identity()).second) return false;
    ++count_;
    return true;
}

} // namespace navorel::menutree
