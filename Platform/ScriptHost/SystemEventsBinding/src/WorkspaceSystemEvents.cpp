/*
 * Implements System Events on a Workspace, asking displayAvailable_ before each process lookup and
 * failing with noDisplayMessage when there is no desktop. processes builds the list from the
 * running applications, keeping regular ones plus the frontmost, one entry per name. application
 * resolves a name, preferring the frontmost, and setFrontmost, setVisible and activate all go
 * through it. Menu clicks are refused, and addSystemEventsBinding registers a factory that builds
 * this class from the workspace dependency.
 */
#include "SystemEventsBinding/WorkspaceSystemEvents.h"

#include "Dependencies/DependencyValues.h"
#include "Workspace/DesktopWindows.h"

#include <algorithm>

namespace navorel {

const char* const noDisplayMessage =
    "There is no display, so no application is in front. Choose the browser instead of the frontmost one.";

WorkspaceSystemEvents::WorkspaceSystemEvents(std::shared_ptr<Workspace> workspace, std::function<bool()> displayAvailable)
    : workspace_(std::move(workspace)), displayAvailable_(std::move(displayAvailable)) {}

BindingResult<std::vector<SystemEventsProcess>> WorkspaceSystemEvents::processes() {
    if (!displayAvailable_()) return bindingError(ScriptErrorNumber::foreign, noDisplayMessage);
    const auto front = workspace_->frontmostApplication();
    // With no frontmost application the comparisons below are made against -1.
    const int frontPid = front ? front->processIdentifier() : -1;
    std::vector<SystemEventsProcess> processes;
    bool frontListed = false;
    for (const auto& running : workspace_->runningApplications()) {
        const bool isFront = running->processIdentifier() == frontPid;
        // Headless browsers and helpers never come forward.
        if (running->activationPolicy() != ActivationPolicy::regular && !isFront) continue;
        SystemEventsProcess process;
        process.name = running->localizedName().value_or("");
        process.bundleIdentifier = running->bundleIdentifier().value_or("");
        // Only the first entry matching the front identifier is marked frontmost; frontListed
        // turns any later match into an ordinary entry.
        process.frontmost = isFront && !frontListed;
        frontListed = frontListed || isFront;
        // Scripts name processes by name, so each name stands once: several
        // instances of one application are one process, the one in front if
        // it is among them.
        auto same = std::find_if(processes.begin(), processes.end(),
                                 [&](const SystemEventsProcess& listed) { return listed.name == process.name; });
        // Example: two "Chromium" instances with the second in front; the first is pushed, then
        // the second replaces it in the same slot because it is frontmost.
        if (same == processes.end()) processes.push_back(std::move(process));
        else if (process.frontmost) *same = std::move(process);
    }
    // If the frontmost application is absent from runningApplications it is inserted first, so a
    // query for the frontmost process still finds one.
    if (front && !frontListed) {
        SystemEventsProcess process;
        process.name = front->localizedName().value_or("");
        process.bundleIdentifier = front->bundleIdentifier().value_or("");
        process.frontmost = true;
        processes.insert(processes.begin(), std::move(process));
    }
    return processes;
}

BindingResult<std::shared_ptr<RunningApplication>> WorkspaceSystemEvents::application(const std::string& processName) {
    if (!displayAvailable_()) return bindingError(ScriptErrorNumber::foreign, noDisplayMessage);
    // The one in front answers for its name first: it is the one scripts mean.
    if (auto front = workspace_->frontmostApplication(); front && front->localizedName() == processName) return front;
    for (auto& running : workspace_->runningApplications()) {
        if (running->localizedName() == processName) return running;
    }
    return bindingError(ScriptErrorNumber::cantGet, "Can’t get application process \"" + processName + "\".");
}

BindingResult<void> WorkspaceSystemEvents::setFrontmost(const std::string& processName, bool frontmost) {
    auto found = application(processName);
    // Passes on the lookup's error unchanged, whether it is the no-display failure or cantGet.
    if (!found) return std::unexpected(found.error());
    // Setting frontmost to false only checks that the process exists.
    if (frontmost) (*found)->activate();
    return {};
}

BindingResult<void> WorkspaceSystemEvents::setVisible(const std::string& processName, bool) {
    auto found = application(processName);
    // The visible flag is unused, so the only possible failure is the lookup's, such as cantGet
    // for an unknown name.
    if (!found) return std::unexpected(found.error());
    return {};
}

BindingResult<void> WorkspaceSystemEvents::activate(const std::string& processName) {
    return setFrontmost(processName, true);
}

BindingResult<void> WorkspaceSystemEvents::clickMenuItem(const std::string& processName, std::int64_t, std::int64_t) {
    // Answers notUnderstood for any name, without checking the display or whether the process
    // exists.
    return bindingError(ScriptErrorNumber::notUnderstood,
                        "The menus of application process \"" + processName + "\" cannot be clicked this way.");
}

void addSystemEventsBinding(ScriptApplications& applications) {
    // Each call of the factory builds a new WorkspaceSystemEvents, reading the workspace
    // dependency at that moment.
    applications.add(systemEventsBundleIdentifier, "System Events", [] {
        return makeSystemEventsApplication(
            std::make_shared<WorkspaceSystemEvents>(dependency<WorkspaceKey>(), desktop_windows::displayAvailable));
    });
}

} // namespace navorel
