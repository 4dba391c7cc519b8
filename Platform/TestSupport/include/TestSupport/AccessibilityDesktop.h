#pragma once

#include "TestSupport/ChildProcess.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/XvfbServer.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace navorel {

// A desktop of one test's own: a private X server, a private session bus and
// the accessibility bus on it. While it lives, this process's DISPLAY and
// DBUS_SESSION_BUS_ADDRESS point at it, so the accessibility library of the
// test finds it when first used.
class AccessibilityDesktop {
public:
    // None when one of the servers cannot be started here; `why` says which.
    static std::unique_ptr<AccessibilityDesktop> start(std::string* why = nullptr);
    // With an X screen of this size instead of 800 × 600.
    static std::unique_ptr<AccessibilityDesktop> start(int width, int height, std::string* why = nullptr);
    ~AccessibilityDesktop();

    const std::string& display() const { return xvfb_.display(); }
    const std::string& sessionBusAddress() const { return busAddress_; }
    const std::filesystem::path& folder() const { return folder_; }

    // What a program started on this desktop needs in its environment.
    std::map<std::string, std::optional<std::string>> environment() const;

    // Starts openbox on this desktop (with its own default settings, none of
    // the user's) and waits until it manages windows. False, with `why`,
    // when it cannot.
    bool startWindowManager(std::string* why = nullptr);

private:
    AccessibilityDesktop(XvfbServer xvfb, std::filesystem::path folder) : xvfb_(std::move(xvfb)), folder_(std::move(folder)) {}
    XvfbServer xvfb_;
    std::filesystem::path folder_;
    std::string busAddress_;
    std::unique_ptr<ChildProcess> sessionBus_;
    std::unique_ptr<ChildProcess> accessibilityBus_;
    std::unique_ptr<ChildProcess> windowManager_;
    ScopedEnvironment environment_;
};

} // namespace navorel
