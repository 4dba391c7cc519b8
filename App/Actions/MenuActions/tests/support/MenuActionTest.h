#pragma once

#include "Accessibility/FakeAccessibility.h"
#include "BrowserHandling/TargetContext.h"
#include "BrowserHandling/TaskWait.h"
#include "Dependencies/DependencyValues.h"
#include "Workspace/FakeWorkspace.h"
#include "support/ActionEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace navorel::testing {

// The menu actions' world in memory: the action environment (whose script
// host answers the frontmost-browser detection) and one installed, running
// application "Example" (org.example.app) whose menu bar reads
//
//   File: New, Open…, Disabled Item (disabled), Recent > Alpha
//   Edit: Copy, Paste
class MenuActionTest : public ::testing::Test {
protected:
    static constexpr int pid = 4242;
    inline static const TargetContext example{"org.example.app", "Example"};

    MenuActionTest();

    // One line per outcome: "item: <path>", "value: <JSON>", "nothing",
    // "needs: <parameter>" or "<type>.<code>: <message>".
    std::string run(const std::string& action, nlohmann::json parameters);
    // The menu item entity in a successful answer, as it travels.
    nlohmann::json lastValue() const { return lastValue_; }

    // The paths of the items pressed so far, sorted.
    std::vector<std::string> pressed() const;
    int activations() const { return running->activationCount(); }

    std::shared_ptr<FakeElement> item(const std::string& path) const { return items_.at(path); }

    ActionEnvironment env;
    std::shared_ptr<FakeAccessibility> accessibility = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeRunningApplication> running = std::make_shared<FakeRunningApplication>("org.example.app", "Example");
    std::shared_ptr<FakeElement> application = accessibility->addApplication(pid, "Example");

private:
    std::shared_ptr<FakeElement> addMenu(const std::shared_ptr<FakeElement>& parent, const std::string& parentPath,
                                         const std::string& title, std::string_view role);
    void addItem(const std::shared_ptr<FakeElement>& menu, const std::string& menuPath, const std::string& title);

    DependencyOverride<AccessibilityKey> accessibilityOverride_{accessibility};
    DependencyOverride<WorkspaceKey> workspaceOverride_{workspace};
    DependencyOverride<TaskWaitKey> waitOverride_{[](double) {}};
    std::map<std::string, std::shared_ptr<FakeElement>> items_;
    nlohmann::json lastValue_;
};

// A parameter object with the target set to `target`.
nlohmann::json withTarget(const TargetContext& target, nlohmann::json parameters);

} // namespace navorel::testing
