#pragma once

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
    // When launching has finished: the update notices' adapter and, on a
    // hidden launch, the hold that keeps it alive for a due scheduled
    // discovery (taken before the automatic shutdown is armed).
    std::function<void(bool hidden)> prepareUpdatesAfterLaunch;
    // The update library's start-up after launching, in its order: bootstrap,
    // the one notification permission request of a visible launch, the
    // scheduled discovery's launch step, the click of a launch from a notice.
    // Calls `done` at the end. Empty: only the library's bootstrap runs.
    std::function<void(bool hidden, bool fromNotification, std::function<void()> done)> runUpdateStartUp;
};

} // namespace navorel
