#pragma once

#include "BrowserModel/ChromiumBinding.h"
#include "BrowserModel/ChromiumBrowserKind.h"
#include "ScriptInterpreter/ScriptableApplication.h"

#include <memory>
#include <string>
#include <vector>

namespace navorel {

// The Chromium dictionary over a binding, as a scriptable application. The
// object serves one script run, so a binding may answer every read of the
// run from one snapshot, taken again after each change.
std::shared_ptr<ScriptableApplication> makeChromiumApplication(const std::string& name,
                                                               std::shared_ptr<ChromiumBinding> browser);
const ScriptTerminology& chromiumTerminology();

// The AppleScript error a script sees for a failure of the browser.
ScriptError scriptError(const ChromiumBrowserError& error);

} // namespace navorel
