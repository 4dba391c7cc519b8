#pragma once

#include "ChromiumBrowser/ChromiumBrowserRegistry.h"
#include "ScriptInterpreter/ScriptApplications.h"

#include <memory>

namespace navorel {

// Registers every Chromium-family browser with the applications, each opened
// through the registry when a run first addresses it. A browser that is not
// installed is left to fail as a missing application.
void addChromiumBindings(ScriptApplications& applications, std::shared_ptr<ChromiumBrowserRegistry> registry);

// Makes the interpreter the process's script host, with every
// Chromium-family browser bound through the process's browser registry and
// System Events bound to the process's workspace.
void installLiveChromiumBindings();

} // namespace navorel
