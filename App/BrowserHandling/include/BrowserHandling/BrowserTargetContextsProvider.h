#pragma once

#include "BrowserHandling/TargetContextManager.h"

#include <vector>

namespace navorel {

// The choices of every browser action's browser parameter: the picker's
// three sections, with the frontmost browser as the untouched default.
class BrowserTargetContextsProvider {
public:
    std::vector<TargetContextManager::AppSection> results() const;
    TargetContext defaultResult() const;
};

} // namespace navorel
