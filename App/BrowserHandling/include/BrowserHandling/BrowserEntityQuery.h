#pragma once

#include "BrowserHandling/BrowserTabEntity.h"
#include "BrowserHandling/BrowserWindowEntity.h"
#include "BrowserHandling/TargetContext.h"

#include <optional>
#include <string>

namespace navorel {

// Tabs and windows found again from an identifier given on a command line:
// "<browser id>:<browser's own id>" (the entity's "fullID") names both; an
// identifier without a colon (the entity's "id") is taken in the browser an
// untouched browser parameter drives. The entity carries its browser and
// identifiers, which is what actions use to reach it; whether it still
// exists is for the action to find out, as with a stored entity. None when
// the named browser is neither running nor installed.
std::optional<BrowserTabEntity> browserTabForIdentifier(const std::string& identifier);

// The browser a command line names by its identifier, or by the desktop-file
// id of one of its entries ("chromium"): an installed one is the same target
// context whether it runs or not, so only another one costs a look at the
// running applications. None when it is neither running nor installed.
std::optional<TargetContext> browserForIdentifier(const std::string& identifier);
std::optional<BrowserWindowEntity> browserWindowForIdentifier(const std::string& identifier);

} // namespace navorel
