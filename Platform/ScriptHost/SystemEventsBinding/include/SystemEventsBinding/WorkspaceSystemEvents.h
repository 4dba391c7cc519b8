#pragma once

#include "ScriptInterpreter/ScriptApplications.h"
#include "ScriptInterpreter/SystemEvents.h"
#include "Workspace/Workspace.h"

#include <functional>
#include <memory>

namespace navorel {

// System Events over the desktop: the processes are the running
// applications that take part in the desktop, the frontmost one owns the
// active window. Menus are not reached through System Events here.
class WorkspaceSystemEvents final : public SystemEvents {
public:
    // `displayAvailable` tells whether there is a desktop to ask at all.
    WorkspaceSystemEvents(std::shared_ptr<Workspace> workspace, std::function<bool()> displayAvailable);

    BindingResult<std::vector<SystemEventsProcess>> processes() override;
    BindingResult<void> setFrontmost(const std::string& processName, bool frontmost) override;
    // Hiding is not offered by the desktop's window managers in one way; a
    // hidden process stays where it is.
    BindingResult<void> setVisible(const std::string& processName, bool visible) override;
    BindingResult<void> activate(const std::string& processName) override;
    BindingResult<void> clickMenuItem(const std::string& processName, std::int64_t menuIndex,
                                      std::int64_t itemIndex) override;

private:
    BindingResult<std::shared_ptr<RunningApplication>> application(const std::string& processName);

    std::shared_ptr<Workspace> workspace_;
    std::function<bool()> displayAvailable_;
};

// The text a run fails with when there is no display to ask.
extern const char* const noDisplayMessage;

// Registers System Events, bound to the process's workspace.
void addSystemEventsBinding(ScriptApplications& applications);

} // namespace navorel
