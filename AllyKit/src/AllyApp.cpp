#include "AllyKit/AllyApp.h"

#include "Accessibility/Accessibility.h"
#include "AllyKit/AllyMenuBar.h"
#include "Dependencies/DependencyValues.h"

namespace navorel {

std::shared_ptr<AllyApp> AllyApp::make(std::shared_ptr<RunningApplication> app) {
    const int pid = app ? app->processIdentifier() : 0;
    return std::shared_ptr<AllyApp>(new AllyApp(std::move(app), dependency<AccessibilityKey>()->createApplication(pid)));
}

AllyApp::AllyApp(std::shared_ptr<RunningApplication> app, AXUIElement element)
    : app_(std::move(app)), element_(std::move(element)) {}

int AllyApp::pid() const { return app_ ? app_->processIdentifier() : 0; }

std::optional<AllyMenuBar> AllyApp::menuBar() {
    // The cache holds the element, not the menu bar: a menu bar holds its
    // application, which must not hold it back.
    if (menuBar_) return AllyMenuBar::make(shared_from_this(), menuBar_);
    auto element = valueFor<AXUIElement>(element_, kAXMenuBarAttribute);
    if (!element) return std::nullopt;
    auto bar = AllyMenuBar::make(shared_from_this(), *element);
    if (bar) menuBar_ = *element;
    return bar;
}

bool AllyApp::isFrontmost() const { return getBoolValue(kAXFrontmostAttribute); }

bool AllyApp::isHidden() const { return getBoolValue(kAXHiddenAttribute); }

} // namespace navorel
