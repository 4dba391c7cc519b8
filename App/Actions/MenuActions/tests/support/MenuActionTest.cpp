/*
 * Builds the fixture's in-memory world and turns action outcomes into single lines. The
 * constructor registers Example with the fake workspace: it installs it, maps the opening of its
 * desktop file to the running program, and lists it as running. It then builds the menu tree under
 * the accessibility application. addMenu and addItem record each opener and item in items_, keyed
 * by its path joined with menuPathSeparator (for example "File > Recent > Alpha"). item() and
 * pressed() both read that map.
 */
#include "support/MenuActionTest.h"

#include "AllyKit/MenuPath.h"

namespace navorel::testing {

MenuActionTest::MenuActionTest() {
    // Same pid as the accessibility application created in the header, which ties the running
    // program to its menu tree.
    running->setProcessIdentifier(pid);
    workspace->install("org.example.app", "/usr/share/applications/org.example.app.desktop", "Example");
    // Opening Example's desktop file yields the same running object, so launching and activation
    // count on it.
    workspace->onOpen("/usr/share/applications/org.example.app.desktop", running);
    workspace->addRunning(running);

    auto bar = application->addChild(kAXMenuBarRole);
    application->set(kAXMenuBarAttribute, AXUIElement(bar));
    auto file = addMenu(bar, "", "File", kAXMenuBarItemRole);
    addItem(file, "File", "New");
    addItem(file, "File", "Open\u2026");
    addItem(file, "File", "Disabled Item");
    // Disabled only after being added, since addItem always starts an item as enabled.
    item("File > Disabled Item")->set(kAXEnabledAttribute, false);
    // Recent is an opener inside File, with the menu item role. Alpha goes into the submenu that
    // addMenu returns.
    addItem(addMenu(file, "File", "Recent", kAXMenuItemRole), "File > Recent", "Alpha");
    auto edit = addMenu(bar, "", "Edit", kAXMenuBarItemRole);
    addItem(edit, "Edit", "Copy");
    addItem(edit, "Edit", "Paste");
}

// Makes an enabled opener that accepts press and pick, and records it under its path. A top-level
// opener, whose parentPath is empty, is keyed by its bare title. It returns the opener's child
// menu, not the opener, so callers add items to the menu.
std::shared_ptr<FakeElement> MenuActionTest::addMenu(const std::shared_ptr<FakeElement>& parent,
                                                     const std::string& parentPath, const std::string& title,
                                                     std::string_view role) {
    auto opener = parent->addChild(role, title);
    opener->set(kAXEnabledAttribute, true);
    opener->onAction(kAXPressAction);
    opener->onAction(kAXPickAction);
    items_[parentPath.empty() ? title : parentPath + std::string(menuPathSeparator) + title] = opener;
    return opener->addChild(kAXMenuRole);
}

// Items accept only press, unlike openers. They are keyed by the menu's path plus the item's
// title.
void MenuActionTest::addItem(const std::shared_ptr<FakeElement>& menu, const std::string& menuPath,
                             const std::string& title) {
    auto element = menu->addChild(kAXMenuItemRole, title);
    element->set(kAXEnabledAttribute, true);
    element->onAction(kAXPressAction);
    items_[menuPath + std::string(menuPathSeparator) + title] = element;
}

std::string MenuActionTest::run(const std::string& action, nlohmann::json parameters) {
    // Reset first, so after a failure or an empty answer lastValue() is null instead of an earlier
    // answer.
    lastValue_ = nullptr;
    const auto result = env.run(action, parameters);
    if (!result) {
        return std::visit(
            [](const auto& failure) -> std::string {
                using F = std::decay_t<decltype(failure)>;
                // Each failure type in the variant gets its own line format. Any type not named
                // here falls into the last branch, which reads its message.
                if constexpr (std::is_same_v<F, NeedsValueError>) return "needs: " + failure.parameter;
                else if constexpr (std::is_same_v<F, ActionError>)
                    return failure.type + "." + failure.code + ": " + failure.message;
                else if constexpr (std::is_same_v<F, ConfirmationRequiredError>) return "confirmation";
                else return "usage: " + failure.message;
            },
            result.error());
    }
    // A successful run that answered no value.
    if (!result->value()) return "nothing";
    lastValue_ = *result->value();
    // value() with the default "" treats an object without "type" as a plain value.
    if (lastValue_.is_object() && lastValue_.value("type", "") == "MenuItemEntity") {
        return "item: " + lastValue_["path"].get<std::string>();
    }
    return "value: " + lastValue_.dump();
}

// Walks the map in key order, so paths come out sorted. There is one entry for each press an
// element performed, so an item pressed twice appears twice.
std::vector<std::string> MenuActionTest::pressed() const {
    std::vector<std::string> paths;
    for (const auto& [path, element] : items_) {
        for (const auto& action : element->performedActions()) {
            if (action == kAXPressAction) paths.push_back(path);
        }
    }
    return paths;
}

nlohmann::json withTarget(const TargetContext& target, nlohmann::json parameters) {
    // Replaces any targetContext already in the parameters.
    parameters["targetContext"] = entityJSON(target);
    return parameters;
}

} // namespace navorel::testing
