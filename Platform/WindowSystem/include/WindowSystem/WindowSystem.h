#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// A rectangle in pixels. Which way y grows is said where one is used.
struct WindowRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const WindowRect&) const = default;
};

using WindowId = std::uint32_t;

// One top-level window the window manager manages. Root-window coordinates:
// origin at the top left of the X screen, y growing downwards.
struct ClientWindow {
    WindowId id = 0;
    // Of the process that made it; 0 when it does not say.
    int pid = 0;
    std::string name;
    // The client area, and around it the frame the window manager draws.
    WindowRect client;
    WindowRect frame;
};

struct WindowState {
    bool hidden = false;
    bool fullScreen = false;
    bool maximizedVertically = false;
    bool maximizedHorizontally = false;
    bool modal = false;
    // A utility window, floating above the others.
    bool utility = false;
};

// One monitor, in root-window coordinates.
struct Monitor {
    std::string name;
    WindowRect frame;
    bool primary = false;
};

// The desktop's windows and monitors, as the window manager and the X server
// see them. Requests go to the window manager, which may refuse them or carry
// them out later: the calls only say whether the request was sent.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual std::vector<ClientWindow> clientWindows() = 0;
    virtual std::optional<ClientWindow> clientWindow(WindowId window) = 0;
    virtual std::optional<WindowId> activeWindow() = 0;
    virtual std::optional<WindowState> state(WindowId window) = 0;

    // Raises, focuses and (when minimised) restores the window.
    virtual bool activate(WindowId window) = 0;
    virtual bool minimize(WindowId window) = 0;
    virtual bool setFullScreen(WindowId window, bool fullScreen) = 0;
    virtual bool setMaximized(WindowId window, bool maximized) = 0;
    // Puts the frame's top-left corner at this root-window point.
    virtual bool moveFrame(WindowId window, double x, double y) = 0;
    // Gives the frame, decorations included, this size.
    virtual bool resizeFrame(WindowId window, double width, double height) = 0;

    virtual std::vector<Monitor> monitors() = 0;
    // The area of the current desktop that panels leave free; none when the
    // window manager does not say.
    virtual std::optional<WindowRect> workArea() = 0;
};

struct WindowSystemKey {
    using Value = std::shared_ptr<WindowSystem>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
