/*
 * Wraps one running program's accessibility element and hands out the objects built on it: the
 * menu bar, windows and the focused element. Every attribute is read afresh on each call, except
 * that the menu bar element is kept once a read succeeds. The menu bar and windows get a shared
 * pointer back to this object, so an AllyApp must be owned by a shared_ptr before those calls;
 * make is the only path shown that builds one. Read failures become AllyError values for the menu
 * bar, and empty lists or null pointers for windows.
 */
#include "AllyKit/AllyApp.h"

#include "Accessibility/Accessibility.h"
#include "AllyKit/AllyMenuBar.h"
#include "AllyKit/AllyWindow.h"

#include "Dependencies/DependencyValues.h"

#include <algorithm>
#include <limits>

namespace navorel {

namespace {
// Only a program that answered can be said to have no menu bar.
AllyError menuBarReadError(AXError error) {
    // cannotComplete means the program did not answer in time and invalidUIElement means its
    // element is gone; any other failure is reported as having no menu bar.
    switch (error) {
    case AXError::cannotComplete: return AllyError::appNotResponding;
    case AXError::invalidUIElement: return AllyError::appQuit;
    default: return AllyError::appHasNoMenuBar;
    }
}
} // namespace

std::shared_ptr<AllyApp> AllyApp::make(std::shared_ptr<RunningApplication> app) {
    // Without an application the pid is 0, and an accessibility element is still created for that
    // pid.
    const int pid = app ? app->processIdentifier() : 0;
    return std::shared_ptr<AllyApp>(new AllyApp(std::move(app), dependency<AccessibilityKey>()->createApplication(pid)));
}

AllyApp::AllyApp(std::shared_ptr<RunningApplication> app, AXUIElement element)
    : app_(std::move(app)), element_(std::move(element)) {}

int AllyApp::pid() const { return app_ ? app_->processIdentifier() : 0; }

std::expected<AllyMenuBar, AllyError> AllyApp::menuBar() {
    // The cache holds the element, not the menu bar: a menu bar holds its
    // application, which must not hold it back.
    if (menuBar_) {
        // The cached element is wrapped again on each call; if it no longer has the menu bar role,
        // the result is appHasNoMenuBar and the cache is kept.
        if (auto bar = AllyMenuBar::make(shared_from_this(), menuBar_)) return std::move(*bar);
        return std::unexpected(AllyError::appHasNoMenuBar);
    }
    auto element = valueFor<AXUIElement>(element_, kAXMenuBarAttribute);
    // A failed read of the attribute is mapped by the error it gave, so a quit or hung program is
    // not reported as having no menu bar.
    if (!element) return std::unexpected(menuBarReadError(element.error()));
    auto bar = AllyMenuBar::make(shared_from_this(), *element);
    if (!bar) {
        // No menu bar, unless its role could not be read at all.
        const auto role = valueFor<std::string>(*element, kAXRoleAttribute);
        // A role that reads but is not the menu bar role means there is no menu bar; a role read
        // that fails is mapped like any other read failure.
        return std::unexpected(role ? AllyError::appHasNoMenuBar : menuBarReadError(role.error()));
    }
    // The element is cached only after it has passed the role check.
    menuBar_ = *element;
    return std::move(*bar);
}

std::expected<AXUIElement, AXError> AllyApp::focusedElement() const {
    return valueFor<AXUIElement>(element_, kAXFocusedUIElementAttribute);
}

bool AllyApp::isFrontmost() const { return getBoolValue(kAXFrontmostAttribute); }

bool AllyApp::isHidden() const { return getBoolValue(kAXHiddenAttribute); }

// An unreadable windows attribute gives an empty list; elements that do not have the window role
// are dropped, so the list can be shorter than what the program reports.
std::vector<std::shared_ptr<AllyWindow>> AllyApp::windows() {
    std::vector<std::shared_ptr<AllyWindow>> out;
    auto elements = valueFor<std::vector<AXUIElement>>(element_, kAXWindowsAttribute);
    if (!elements) return out;
    for (auto& element : *elements)
        if (auto window = AllyWindow::make(shared_from_this(), std::move(element))) out.push_back(std::move(window));
    return out;
}

std::shared_ptr<AllyWindow> AllyApp::mainWindow() {
    auto element = valueFor<AXUIElement>(element_, kAXMainWindowAttribute);
    return element ? AllyWindow::make(shared_from_this(), *element) : nullptr;
}

std::shared_ptr<AllyWindow> AllyApp::focusedWindow() {
    auto element = valueFor<AXUIElement>(element_, kAXFocusedWindowAttribute);
    return element ? AllyWindow::make(shared_from_this(), *element) : nullptr;
}

// Searches a fresh window list in order and returns the first match; a window whose id cannot be
// read compares unequal to every id.
std::shared_ptr<AllyWindow> AllyApp::window(std::uint32_t id) {
    for (auto& window : windows())
        if (window->id() == id) return window;
    return nullptr;
}

// Accepts an optional sign and then decimal digits only. Traces: "+42" gives window 42; "-0" gives
// window 0; "-5" and "4294967296" give null; "", "+" and "4a" give null.
std::shared_ptr<AllyWindow> AllyApp::window(std::string_view id) {
    bool negative = false;
    if (!id.empty() && (id.front() == '+' || id.front() == '-')) {
        negative = id.front() == '-';
        id.remove_prefix(1);
    }
    if (id.empty() || !std::ranges::all_of(id, [](char c) { return c >= '0' && c <= '9'; })) return nullptr;
    std::uint64_t number = 0;
    for (char c : id) {
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        // The check runs after each digit, so number never exceeds 4294967295 before it is
        // multiplied again, and the uint64 arithmetic cannot overflow.
        if (number > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    }
    if (negative && number != 0) return nullptr;
    return window(static_cast<std::uint32_t>(number));
}

} // namespace navorel
