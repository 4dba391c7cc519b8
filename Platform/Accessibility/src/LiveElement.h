#pragma once

#include "Accessibility/AccessibilityElement.h"
#include "AtspiSession.h"
#include "ElementSummaries.h"

#include <optional>

namespace navorel {

// How an AT-SPI object appears in the tree the library reads.
enum class ElementShape {
    // As it is, with its role mapped.
    plain,
    // A GTK menu item with a submenu: the object holds the submenu's items
    // itself. It appears as the item, holding one menu...
    itemWithInlineMenu,
    // ...and the same object appears again as that menu, holding the items.
    inlineMenu,
};

// The shape of an object with role `role` under a parent with `parentRole`.
ElementShape shapeFor(AtspiRole role, std::optional<AtspiRole> parentRole);

// The library's role for an object of this shape.
std::string_view mappedRole(AtspiRole role, std::optional<AtspiRole> parentRole, ElementShape shape);

// One AT-SPI object. An element reached through its parent's children keeps
// that parent, so the parent walk retraces the shape the lookup saw.
class LiveElement final : public AccessibilityElement, public std::enable_shared_from_this<LiveElement> {
public:
    // `role`, when known, saves asking the application again.
    LiveElement(std::shared_ptr<AtspiSession> session, AtspiHandle accessible, ElementShape shape, AXUIElement parent,
                std::optional<AtspiRole> parentRole, std::optional<AtspiRole> role = std::nullopt);
    // An element whose role, name and child count were read with its
    // siblings' when its parent's children were read: the title and the
    // children are answered from that read, as the walk through the menus
    // that read it saw them.
    LiveElement(std::shared_ptr<AtspiSession> session, AtspiHandle accessible, ElementShape shape, AXUIElement parent,
                std::optional<AtspiRole> parentRole, const ElementSummary& summary);

    std::expected<AXValue, AXError> copyAttributeValue(std::string_view attribute) override;
    std::expected<void, AXError> setAttributeValue(std::string_view attribute, const AXValue& value) override;
    std::expected<void, AXError> performAction(std::string_view action) override;
    std::expected<int, AXError> processIdentifier() override;
    std::string identity() const override;

private:
    // On the session's thread.
    std::expected<AXValue, AXError> readAttribute(std::string_view attribute);
    std::expected<void, AXError> perform(std::string_view action);
    std::optional<AtspiRole> rawRole();
    std::optional<AtspiRole> parentRawRole();
    std::expected<std::vector<AXUIElement>, AXError> children();
    std::expected<AXUIElement, AXError> parent();
    std::expected<bool, AXError> isEnabled();
    bool isWindow();

    std::shared_ptr<AtspiSession> session_;
    AtspiHandle accessible_;
    ElementShape shape_;
    AXUIElement parent_;
    std::optional<AtspiRole> role_;
    std::optional<std::optional<AtspiRole>> parentRole_;
    std::optional<std::string> name_;
    std::optional<int> childCount_;
};

// The application of one process: its windows, its menu bar, the element
// holding its keyboard focus and whether it is in front. Finds the
// application on first use, waiting for a program that started moments ago
// to join the accessibility bus.
class LiveApplicationElement final : public AccessibilityElement {
public:
    LiveApplicationElement(std::shared_ptr<AtspiSession> session, int pid);

    std::expected<AXValue, AXError> copyAttributeValue(std::string_view attribute) override;
    std::expected<void, AXError> setAttributeValue(std::string_view attribute, const AXValue& value) override;
    std::expected<void, AXError> performAction(std::string_view action) override;
    std::expected<int, AXError> processIdentifier() override;
    std::string identity() const override;

private:
    // On the session's thread.
    std::expected<AXValue, AXError> readAttribute(std::string_view attribute);
    AtspiHandle application();
    // `cannotComplete` when the program did not answer.
    std::expected<std::vector<AtspiHandle>, AXError> windows(AtspiAccessible* application);
    std::vector<AXUIElement> windowElements(AtspiAccessible* application);
    // Null when the program answered and shows none; `cannotComplete` when
    // it did not answer.
    std::expected<AXUIElement, AXError> menuBar(AtspiAccessible* application);
    // The element holding the keyboard focus in the active window. Null
    // when no window is active or nothing in it holds the focus;
    // `cannotComplete` when the program did not answer.
    std::expected<AXUIElement, AXError> focusedElement(AtspiAccessible* application);

    std::shared_ptr<AtspiSession> session_;
    int pid_;
    AtspiHandle application_;
    // Whether a program in the desktop's list did not answer while the
    // application was looked for.
    bool unanswered_ = false;
};

} // namespace navorel
