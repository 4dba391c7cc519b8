#pragma once

#include "Accessibility/FakeAccessibility.h"
#include "Dependencies/DependencyValues.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace navorel {

// An application with a menu bar in the in-memory accessibility tree, in
// place of the real desktop.
class FakeMenus : public ::testing::Test {
protected:
    static constexpr int pid = 4242;

    FakeMenus() {
        running->setProcessIdentifier(pid);
        application->set(kAXMenuBarAttribute, AXUIElement(bar));
    }

    // A menu bar item (or, below a menu, an item) that opens a menu; answers
    // the menu.
    static std::shared_ptr<FakeElement> addMenu(const std::shared_ptr<FakeElement>& parent, std::string_view title) {
        const std::string role = parent->copyAttributeValue(kAXRoleAttribute) == AXValue(std::string(kAXMenuBarRole))
                                     ? std::string(kAXMenuBarItemRole)
                                     : std::string(kAXMenuItemRole);
        auto item = addItem(parent, title, role);
        return item->addChild(kAXMenuRole);
    }

    static std::shared_ptr<FakeElement> addItem(const std::shared_ptr<FakeElement>& menu, std::string_view title,
                                                std::string_view role = kAXMenuItemRole) {
        auto item = menu->addChild(role, title);
        item->set(kAXEnabledAttribute, true);
        item->onAction(kAXPressAction);
        item->onAction(kAXPickAction);
        return item;
    }

    std::shared_ptr<FakeAccessibility> accessibility = std::make_shared<FakeAccessibility>();
    DependencyOverride<AccessibilityKey> override_{accessibility};
    std::shared_ptr<FakeRunningApplication> running = std::make_shared<FakeRunningApplication>("org.example.app", "Example");
    std::shared_ptr<FakeElement> application = accessibility->addApplication(pid, "Example");
    std::shared_ptr<FakeElement> bar = application->addChild(kAXMenuBarRole);
};

} // namespace navorel
