#pragma once

#include "Shell/ShellHooks.h"

#include <functional>

namespace navorel {

class NavorelVestibar;
class DelayedShutdown;

// The spine of start-up: wires the shell's long-lived objects, prepares
// diagnostics before the launch finishes, classifies the launch when it has
// finished (hidden, from a notification, or by a person) and schedules the
// update library's start-up. Main executor only.
class MainDelegate {
public:
    struct Environment {
        // Whether the application reports itself hidden.
        std::function<bool()> isApplicationHidden;
        // Whether start-up belongs to a test runner, which drives the
        // delegate itself: then no launch step runs.
        std::function<bool()> isTestProcess;
        // Starts error tracking and makes the shared diagnostics manager.
        std::function<void()> prepareDiagnostics;
        // Runs the post-launch work on the main executor, after the launch
        // callback has returned.
        std::function<void(std::function<void()>)> schedulePostLaunchWork;
    };

    MainDelegate(ShellHooks hooks, Environment environment);

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching(bool launchedFromNotification);
    // The person brought the application to the front.
    void applicationDidBecomeActive();
    // The person started the application again; answers whether the caller
    // should bring the visible windows forward itself.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // Error tracking with the application's configuration and the shared
    // diagnostics manager with its report sources.
    static void prepareLiveDiagnostics();

private:
    void log(std::string_view message, bool isError = false) const;

    ShellHooks hooks_;
    Environment environment_;
    NavorelVestibar& vestibar_;
    std::shared_ptr<DelayedShutdown> delayedShutdown_;
};

} // namespace navorel
