#pragma once

#include "Workspace/FakeWorkspace.h"

#include <memory>

namespace navorel {

// The machine these tests run on, fixed before the first test: the
// installed applications are scanned once per process, as in the
// application. Browsers installed: Brave Browser, Google Chrome (and a copy
// of it under another name) and Safari.
std::shared_ptr<FakeWorkspace> installedApplicationsWorkspace();

} // namespace navorel
