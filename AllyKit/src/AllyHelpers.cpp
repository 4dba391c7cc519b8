/*
 * Provides the shared attribute reads used by every Ally wrapper: children, title and role, plus
 * boolean get and set on whatever element() a wrapper returns. Failures become defaults: an empty
 * list, an empty string or false.
 */
#include "AllyKit/AllyHelpers.h"

namespace navorel {

std::vector<AXUIElement> childrenOf(const AXUIElement& element) {
    auto children = valueFor<std::vector<AXUIElement>>(element, kAXChildrenAttribute);
    if (!children) return {};
    // A failed read gives no children, and null entries are removed so that callers can use each
    // one.
    std::erase(*children, nullptr);
    return std::move(*children);
}

std::string titleOf(const AXUIElement& element) { return valueFor<std::string>(element, kAXTitleAttribute).value_or(""); }

// An unreadable role is "", so role checks such as roleOf(element) != kAXButtonRole treat the
// element as not matching.
std::string roleOf(const AXUIElement& element) { return valueFor<std::string>(element, kAXRoleAttribute).value_or(""); }

bool AllyHelpersProtocol::getBoolValue(std::string_view attribute) const {
    // A failed read and a stored false give the same answer.
    return valueFor<bool>(element(), attribute).value_or(false);
}

void AllyHelpersProtocol::setBoolValue(std::string_view attribute, bool value) const {
    // Does nothing for a null element; the result of the write is dropped.
    if (const auto& target = element()) (void)target->setAttributeValue(attribute, value);
}

} // namespace navorel
