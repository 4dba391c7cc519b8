/*
 * Gives tests an in-memory WindowSystem. The setters seed windows, the active window, monitors and
 * work area, and the overrides read and change that same state under one mutex. A request takes
 * effect at once, so the next read already shows it, and a request for an id no added window has
 * returns false.
 */
#pragma once

#include "WindowSystem/WindowSystem.h"

#include <map>
#include <mutex>

namespace navorel {

// An in-memory desktop whose window manager carries out every request at
// once; a window it does not know refuses them.
class FakeWindowSystem final : public WindowSystem {
public:
    // Ids are not checked for duplicates; lookups only ever reach the first window with an id.
    void addWindow(ClientWindow window, WindowState state = {});
    void setActiveWindow(std::optional<WindowId> window);
    void setMonitors(std::vector<Monitor> monitors);
    void setWorkArea(std::optional<WindowRect> area);

    std::vector<ClientWindow> clientWindows() override;
    std::optional<ClientWindow> clientWindow(WindowId window) override;
    std::optional<WindowId> activeWindow() override;
    std::optional<WindowState> state(WindowId window) override;
    bool activate(WindowId window) override;
    bool minimize(WindowId window) override;
    bool setFullScreen(WindowId window, bool fullScreen) override;
    bool setMaximized(WindowId window, bool maximized) override;
    bool moveFrame(WindowId window, double x, double y) override;
    bool resizeFrame(WindowId window, double width, double height) override;
    std::vector<Monitor> monitors() override;
    std::optional<WindowRect> workArea() override;

private:
    // A window's geometry and name kept together with the state flags the requests change.
    struct Entry {
        ClientWindow window;
        WindowState state;
    };
    // Returns a pointer into windows_: use it only while mutex_ is held and before anything is
    // appended.
    Entry* find(WindowId window);

    std::mutex mutex_;
    std::vector<Entry> windows_;
    // Any id or none; minimize clears it when it hides this very window.
    std::optional<WindowId> active_;
    std::vector<Monitor> monitors_;
    std::optional<WindowRect> workArea_;
};

} // namespace navorel
