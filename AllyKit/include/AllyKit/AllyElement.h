#pragma once

#include "AllyKit/AllyHelpers.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Small named reads and tests on any element. Each reads afresh and takes a
// failed or ill-typed read as its default (empty text, empty list, none,
// false, 0); only `stringValueFor` reports the failure.
std::string labelOf(const AXUIElement& element);
std::string descriptionOf(const AXUIElement& element);
std::string identifierOf(const AXUIElement& element);
std::string valueOf(const AXUIElement& element);
std::optional<std::int64_t> intValueOf(const AXUIElement& element);
double doubleValueOf(const AXUIElement& element);
std::optional<std::string> documentOf(const AXUIElement& element);
std::string roleDescriptionOf(const AXUIElement& element);
std::string subroleOf(const AXUIElement& element);
std::vector<AXUIElement> visibleChildrenOf(const AXUIElement& element);
AXUIElement parentOf(const AXUIElement& element);
AXUIElement focusedElementOf(const AXUIElement& element);
AXUIElement topLevelElementOf(const AXUIElement& element);

bool isButton(const AXUIElement& element);
bool isWindow(const AXUIElement& element);
bool isMenuItem(const AXUIElement& element);
// A menu bar item or menu item holding exactly one child: its menu.
bool isSubMenu(const AXUIElement& element);

// Performs the action and answers its status.
std::expected<void, AXError> action(const AXUIElement& element, std::string_view actionKey);

// Statuses are not reported.
void setMessagingTimeout(const AXUIElement& element, float seconds);
void setGlobalMessagingTimeout(float seconds);

// The attribute as text: text as it is, an integer in decimal digits, a real
// number in its shortest form that reads back the same; none for any other
// kind of value. Fails with the read's error.
std::expected<std::optional<std::string>, AXError> stringValueFor(const AXUIElement& element, std::string_view attribute);

// One "name: value" line per attribute, names in ascending order.
std::string attributesDebugOutput(const AXUIElement& element);
// Logs the sorted attribute names as one list (a debugging aid) and answers
// them.
std::vector<std::string> logAttributeNames(const AXUIElement& element);

} // namespace navorel
