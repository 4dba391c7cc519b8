#pragma once

#include "AutomaticAppUpdates/UpdatePresentationRouter.h"

#include <string>

namespace navorel {

// The alert's title and informative text for a result.
std::string updateCheckResultTitle(UpdatePresentationResult result);
std::string updateCheckResultMessage(UpdatePresentationResult result);

// Shows the result as a modal message box (informational for up to date, a
// warning otherwise) and returns when the user dismisses it.
void presentUpdateCheckResult(UpdatePresentationResult result);

} // namespace navorel
