#pragma once

#include "WindowSystem/WindowSystem.h"

namespace navorel {

// The X server named by DISPLAY and its EWMH window manager. Each call opens
// its own connection, so calls from several threads never share one.
class LiveWindowSystem final : public WindowSystem {
public:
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
};

} // namespace navorel
