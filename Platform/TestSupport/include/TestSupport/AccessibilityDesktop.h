#pragma once

#include "TestSupport/ChildProcess.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/XvfbServer.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// A desktop of one test's own: a private X server, a private session bus and
// the accessibility bus on it. While it lives, this process's DISPLAY and
// DBUS_SESSION_BUS_ADDRESS point at it, so the accessibility library of the
// test finds it when first used.
class AccessibilityDesktop {
public:
    // None when one of the servers cannot be started here, or when this
    // process's accessibility library already knows another desktop; `why`
    // says which.
    static std::unique_ptr<AccessibilityDesktop> start(std::string* why = nullptr);
    // With an X screen of this size instead of 800 × 600.
    static std::unique_ptr<AccessibilityDesktop> start(int width, int height, std::string* why = nullptr);
    ~AccessibilityDesktop();

    const std::string& display() const { return xvfb_.display(); }
    const std::string& sessionBusAddress() const { return busAddress_; }
    const std::filesystem::path& folder() const { return folder_; }

    // What a program that a person starts on this desktop has in its
    // environment: nothing that forces a toolkit's accessibility on.
    std::map<std::string, std::optional<std::string>> sessionEnvironment() const;
    // The session's environment with Qt's accessibility forced on, for our
    // own fixtures.
    std::map<std::string, std::optional<std::string>> environment() const;

    // Whether the session has accessibility turned on (`IsEnabled` of the
    // launcher's `org.a11y.Status`); none when the launcher does not answer.
    std::optional<bool> accessibilityEnabled() const;
    // Takes the accessibility bus's address off the X root window, where the
    // launcher announced it: programs then learn of the bus only through the
    // session bus, as on a desktop that has no X root window of its own
    // (Wayland), and Qt programs take part only when the session has
    // accessibility turned on.
    void withdrawBusAnnouncement() const;
    // Puts `address` on the X root window as the accessibility bus's
    // announcement, as a launcher that ran before would have left it.
    void announceBus(const std::string& address) const;
    // What the X root window announces as the accessibility bus; none when
    // it announces nothing.
    std::optional<std::string> busAnnouncement() const;
    // The accessibility bus's address, as its launcher gives it on the
    // session bus; none when the launcher does not answer.
    std::optional<std::string> accessibilityBusAddress() const;
    // The processes connected to the accessibility bus.
    std::vector<int> accessibilityBusProcesses() const;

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
