#include "BrowserHandling/BrowserTargetContextsProvider.h"

namespace navorel {

std::vector<TargetContextManager::AppSection> BrowserTargetContextsProvider::results() const {
    TargetContextManager::shared();
    return TargetContextManager::browserPickerSections(true, true, true);
}

TargetContext BrowserTargetContextsProvider::defaultResult() const { return TargetContext::focussed(); }

} // namespace navorel
