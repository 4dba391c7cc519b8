#pragma once

#include <expected>
#include <functional>
#include <string>

namespace navorel {

// The operations of the shell that other parts of the application provide.
// The program fills them once at start; a member left empty does nothing.
struct ShellHooks {
    // The main window's `show(tab:center:)` with the Home tab, not centred.
    std::function<void()> showMainWindowOnHome;
    // The update presentation router's check that the person started.
    std::function<void()> checkForUpdatesByUser;
    // The update notifications' delegate and categories, registered once
    // before the launch finishes.
    std::function<void()> registerUpdateNotifications;
    // Asks the person, once, whether the application may show notifications;
    // answers whether they allowed it, or why the question failed.
    std::function<std::expected<bool, std::string>()> requestNotificationAuthorization;
    // The update notifications' adapter, made once it may be used.
    std::function<void()> prepareNotificationAdapterIfNeeded;
    // The update lifecycle coordinator: the hold that keeps a hidden launch
    // alive for a due scheduled discovery, and its part of the launch.
    std::function<void()> prepareScheduledDiscoveryIfNeeded;
    std::function<void(bool hidden)> handleUpdateLaunch;
};

} // namespace navorel
