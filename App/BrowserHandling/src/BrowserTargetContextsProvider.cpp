/*
 * Lists every browser picker section with its choices, and offers the focussed browser as the
 * default.
 */
#include "BrowserHandling/BrowserTargetContextsProvider.h"

#include "BrowserHandling/TargetContextManager.h"

namespace navorel {

IntentItemCollection<TargetContext> BrowserTargetContextsProvider::results() const {
    // Makes sure the one-time scan of installed applications has run, on this thread, before the
    // sections are read.
    TargetContextManager::shared();
    IntentItemCollection<TargetContext> collection;
    for (auto& section : TargetContextManager::browserPickerSections(true, true, true)) {
        IntentItemSection<TargetContext> itemSection{std::move(section.label), {}};
        // Each context becomes an item whose second member is left empty.
        for (const auto& context : section.items) itemSection.items.push_back({context, std::nullopt});
        collection.sections.push_back(std::move(itemSection));
    }
    return collection;
}

std::optional<TargetContext> BrowserTargetContextsProvider::defaultResult() const { return TargetContext::focussed(); }

} // namespace navorel
