/*
 * Every method holds mutex_ for its whole body, so pointers from find never outlive the lock, and
 * reads hand back copies of the stored values.
 */
#include "WindowSystem/FakeWindowSystem.h"

#include <algorithm>

namespace navorel {

void FakeWindowSystem::addWindow(ClientWindow window, WindowState state) {
    std::lock_guard lock(mutex_);
    // Appended at the end, so clientWindows lists windows in the order they were added.
    windows_.push_back({std::move(window), state});
}

void FakeWindowSystem::setActiveWindow(std::optional<WindowId> window) {
    std::lock_guard lock(mutex_);
    // Not checked against the added windows: an unknown id can be made active.
    active_ = window;
}

void FakeWindowSystem::setMonitors(std::vector<Monitor> monitors) {
    std::lock_guard lock(mutex_);
    monitors_ = std::move(monitors);
}

void FakeWindowSystem::setWorkArea(std::optional<WindowRect> area) {
    std::lock_guard lock(mutex_);
    workArea_ = area;
}

FakeWindowSystem::Entry* FakeWindowSystem::find(WindowId window) {
    // Linear search by id; the first match wins.
    auto it = std::ranges::find(windows_, window, [](const Entry& e) { return e.window.id; });
    return it == windows_.end() ? nullptr : &*it;
}

std::vector<ClientWindow> FakeWindowSystem::clientWindows() {
    std::lock_guard lock(mutex_);
    std::vector<ClientWindow> out;
    for (const auto& entry : windows_) out.push_back(entry.window);
    return out;
}

std::optional<ClientWindow> FakeWindowSystem::clientWindow(WindowId window) {
    std::lock_guard lock(mutex_);
    if (auto* entry = find(window)) return entry->window;
    return std::nullopt;
}

std::optional<WindowId> FakeWindowSystem::activeWindow() {
    std::lock_guard lock(mutex_);
    return active_;
}

std::optional<WindowState> FakeWindowSystem::state(WindowId window) {
    std::lock_guard lock(mutex_);
    if (auto* entry = find(window)) return entry->state;
    return std::nullopt;
}

bool FakeWindowSystem::activate(WindowId window) {
    std::lock_guard lock(mutex_);
    auto* entry = find(window);
    if (!entry) return false;
    // Only the hidden flag changes; full-screen and maximised flags stay as they were.
    entry->state.hidden = false;
    active_ = window;
    return true;
}

bool FakeWindowSystem::minimize(WindowId window) {
    std::lock_guard lock(mutex_);
    auto* entry = find(window);
    if (!entry) return false;
    entry->state.hidden = true;
    // Minimising the active window leaves no active window; minimising another leaves the active
    // one alone.
    if (active_ == window) active_.reset();
    return true;
}

bool FakeWindowSystem::setFullScreen(WindowId window, bool fullScreen) {
    std::lock_guard lock(mutex_);
    auto* entry = find(window);
    if (!entry) return false;
    entry->state.fullScreen = fullScreen;
    return true;
}

bool FakeWindowSystem::setMaximized(WindowId window, bool maximized) {
    std::lock_guard lock(mutex_);
    auto* entry = find(window);
    if (!entry) return false;
    // Both axes at once, matching the pair of flags the live window manager sets together.
    entry->state.maximizedVertically = entry->state.maximizedHorizontally = maximized;
    return true;
}

bool FakeWindowSystem::moveFrame(WindowId window, double x, double y) {
    std::lock_guard lock(mutex_);
    auto* entry = find(window);
    if (!entry) return false;
    auto& w = entry->window;
    // The client area moves by the same offset as the frame, so the decorations keep their size.
    // Example: frame at (8, 20) and client at (10, 40), moved to (0, 0), leave the client at (2,
    // 20).
    w.client.x += x - w.frame.x;
    w.client.y += y - w.frame.y;
    w.frame.x = x;
    w.frame.y = y;
    return true;
}

bool FakeWindowSystem::resizeFrame(WindowId window, double width, double height) {
    std::lock_guard lock(mutex_);
    auto* entry = find(window);
    if (!entry) return false;
    auto& w = entry->window;
    // The client size changes by the frame's change, keeping the decoration width. Example: frame
    // 304 and client 300, resized to 404, give a client of 400.
    w.client.width += width - w.frame.width;
    w.client.height += height - w.frame.height;
    w.frame.width = width;
    w.frame.height = height;
    return true;
}

std::vector<Monitor> FakeWindowSystem::monitors() {
    std::lock_guard lock(mutex_);
    return monitors_;
}

std::optional<WindowRect> FakeWindowSystem::workArea() {
    std::lock_guard lock(mutex_);
    return workArea_;
}

} // namespace navorel
